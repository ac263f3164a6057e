// Reading replies and broadcast messages the way the C getters of
// <xmmsclient/xmmsclient.h> read them, for callers that hold typed values:
// integers within the C type's range, media library properties resolved by
// their source preference.
//
//   const xmmsipc::Value* info = xmmsclient::head(reply.value);
//   uint32_t id;
//   if (xmmsclient::readUint(xmmsclient::property(info, "id"), id)) ...
//   const char* title;
//   if (xmmsclient::readString(xmmsclient::property(info, "title"), title)) ...
#pragma once

#include <cstdint>

#include "player/xmmsclient/ipc_value.h"

namespace xmmsclient {

// What a getter reads of a value it has not stepped through: the value itself,
// or a list's first element (null when the list is empty).
const xmmsipc::Value* head(const xmmsipc::Value& value);

// The property `key` of a dict. A property given per source (a dict of source ->
// value) yields the value of the best-ranked source. Null when `dict` is null or
// not a dict, or the key is absent.
const xmmsipc::Value* property(const xmmsipc::Value* dict, const char* key);

// False, leaving `out` alone, when the value is null, of another type or out of
// the type's range. A string read stays valid while the value lives.
bool readUint(const xmmsipc::Value* value, uint32_t& out);
bool readInt(const xmmsipc::Value* value, int32_t& out);
bool readString(const xmmsipc::Value* value, const char*& out);

}  // namespace xmmsclient

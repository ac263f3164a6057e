// The stand-in daemon's requests that take or manage collections: query_infos and query,
// add_collection, insert_collection, a replace other than clear and shuffle, load, and
// the collection object's list, get, save, rename and remove in the namespace
// "Playlists". Rows of the command table in requests.cpp; each checks what the real
// daemon would misread and runs the state's operation (state.h, collections.h).
#pragma once

#include <vector>

#include "player/xmmsclient/ipc_value.h"
#include "tools/xmms2d-standin/requests.h"
#include "tools/xmms2d-standin/state.h"

namespace collectionrequests {

using Args = std::vector<xmmsipc::Value>;

Outcome queryInfos(DaemonState& s, const Args& a);
Outcome query(DaemonState& s, const Args& a);
Outcome addCollection(DaemonState& s, const Args& a);
Outcome insertCollection(DaemonState& s, const Args& a);
// Any replace by a collection evaluated as add_collection would; `action` kept.
Outcome replaceBy(DaemonState& s, const Args& a);
Outcome load(DaemonState& s, const Args& a);
Outcome list(DaemonState& s, const Args& a);
Outcome get(DaemonState& s, const Args& a);
Outcome save(DaemonState& s, const Args& a);
Outcome rename(DaemonState& s, const Args& a);
Outcome remove(DaemonState& s, const Args& a);

}  // namespace collectionrequests

// The skins folder's contents: installing a converted skin, all or nothing,
// and listing what is installed.
//
//   std::string error = installSkin(skin, skinsFolder(), "mySkin");
//
// A skin is written into a fresh hidden directory of the folder first and
// renamed into place only when every file is complete, so a failed or
// interrupted import never leaves a half-written skin installed. Not for
// two processes installing the same name at once (the later one wins).
#pragma once

#include <string>
#include <vector>

#include "skin/classic/convert.h"

// Why `name` cannot name a skin directory; empty when it can. Names are one
// path component, neither hidden (those are imports in progress) nor "..".
std::string badSkinName(const std::string& name);

// Writes the eleven sheets and PLEDIT.TXT as directory `name` of `folder`
// (created when missing), and the archive's own classic sheets the skin has
// into its classic/ folder, replacing a skin of that name. Returns the
// reason it could not, empty on success; the folder is then unchanged.
std::string installSkin(const ConvertedSkin& skin, const std::string& folder,
                        const std::string& name);

// The skin directories in `folder`, sorted; none when it does not exist.
std::vector<std::string> installedSkins(const std::string& folder);

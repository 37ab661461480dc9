// Where the registry file is and how it is read and replaced.
//
// Readers take the file as it is now: a stat at each read tells whether the tree parsed
// last time still stands (same device, inode, size and times; the parsed file is kept
// open, so its inode cannot be reused by a later version). Writers lock a sibling file
// "<file>.lock" with flock, read the file again, change the tree, write it to a temporary
// file in the same folder, fsync it and rename it over the old one: a reader sees the old
// file or the new one, never half of one.
#pragma once

#include "platform/registry/RegistryText.h"

#include <functional>
#include <memory>
#include <string>

namespace qk::registry {

// The tree in the file at path. A missing file is an empty registry, unless mustExist
// (a remote machine's file), which gives ERROR_BAD_NETPATH.
LONG LoadRegistry(const std::string& path, bool mustExist, std::shared_ptr<const RegTree>& tree);

// Applies change to the tree in the file and replaces the file when change reports a
// change. The change runs first on the tree as read now, and again under the lock on the
// file as read under it; it must do the same thing both times. Returns change's error, or
// ERROR_BADDB when the file is damaged, or the error of the write (the file then stays as
// it was).
using RegistryChange = std::function<LONG(RegTree& tree, bool& changed)>;
LONG ChangeRegistry(const std::string& path, bool mustExist, const RegistryChange& change);

// Whether this process could replace the file at path (its folder is writable, and the
// file too when it exists).
bool CanWriteRegistry(const std::string& path);

}   // namespace qk::registry

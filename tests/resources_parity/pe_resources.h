// The resource tree of a PE (Windows) module file read as plain bytes, so a
// native test can compare a DLL's resources with a native module's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/res/res.h"

namespace amb::test {

// Every resource (type, name, language, data) of the file's resource directory.
// False with *error set when the file is not a PE module or the tree is malformed.
bool readPeResources(std::span<const uint8_t> file, std::vector<host::res::Resource>& out, std::string* error);

}  // namespace amb::test

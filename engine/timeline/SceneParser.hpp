// Reads the JSON text of a scene file into its parsed form (SceneData.hpp).
//
// Strict about structure, lenient on values: a syntax error or a top level that is not an object
// gives data with loaded == false; an unknown key, an unknown node type, property or ease, or a
// field of the wrong type is a log line naming the file and where in it, and the field keeps its
// default. A file with any such problem is also one `warn` ("scene file", name). Never throws.
#pragma once

#include <string>
#include <string_view>

#include "engine/timeline/SceneData.hpp"

namespace engine::scenefile {

SceneFileDataPtr parseSceneText(const std::string& name, std::string_view text);

// The data of a file that cannot be used at all (missing, unreadable): loaded == false.
SceneFileDataPtr unloadedSceneData(const std::string& name);

}  // namespace engine::scenefile

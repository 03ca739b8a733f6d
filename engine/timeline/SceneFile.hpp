// Scene files as node trees: loadSceneFile("wakeUp.csb") builds the file's nodes (sprites, particle
// systems, instances of other scene files) from its parsed data, which is read and parsed once per
// process and shared with the timelines loaded from the same file. The format is in
// docs/scene-format.md. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Node;

// The node tree of a scene file, owned by the release pool until it is added somewhere. Never null:
// a missing or broken file is a `warn` ("scene file", name) and an empty node that shows a magenta
// placeholder (a sprite child named "placeholder").
Node* loadSceneFile(const std::string& name);

// Where scene files are found: asset name to file path, "" when there is none. Unset (the default,
// or an empty function), FileUtils::fullPath looks the name up in the asset root and search paths.
// Clears the cache of parsed files.
void setSceneFileResolver(std::function<std::string(const std::string&)> resolver);

// Forgets every parsed file, so the next load reads the file again (tests; files changed on disk).
void clearSceneFileCache();

}  // namespace engine

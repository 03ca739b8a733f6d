// Services the host platform provides to the engine and the game: opening a link (a store page, the
// privacy policy). The host installs its handler; every request is traced as `url_open`.
#pragma once

#include <functional>
#include <string>

namespace engine {

void setUrlOpener(std::function<void(const std::string&)> opener);
// Traced, then handed to the host's opener (the desktop host only records it).
void openUrl(const std::string& url);

}  // namespace engine

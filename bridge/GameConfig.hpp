// The few addresses the game takes from its host instead of fixing them in the code: the base
// address of the maker's promotion server (metadata, exit list and pictures are fetched below it)
// and the privacy-policy page the title popup links to. The defaults are placeholders for the
// maker's site; the desktop host overrides them with --promo-url and --privacy-url. Set before
// the first scene is built; main thread only.
#pragma once

#include <string>

namespace game_config_detail {
inline std::string& promotionBase() {
    static std::string url = "https://quorvelstudio.com";
    return url;
}
inline std::string& privacyPolicy() {
    static std::string url = "https://quorvelstudio.com/privacy-policy";
    return url;
}
}  // namespace game_config_detail

// No trailing slash: the game appends paths that start with "/".
inline const std::string& promotionBaseUrl() { return game_config_detail::promotionBase(); }
inline const std::string& privacyPolicyUrl() { return game_config_detail::privacyPolicy(); }

inline void setPromotionBaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    game_config_detail::promotionBase() = std::move(url);
}
inline void setPrivacyPolicyUrl(std::string url) { game_config_detail::privacyPolicy() = std::move(url); }

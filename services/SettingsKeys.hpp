// The game's persistent settings: every key the game stores, with its type, named once here. Code
// reads and writes through these constants (`setting::touchState.set(false)`), so a misspelt key
// fails to compile instead of silently reading the default, and a value of the wrong type does not
// compile either. The texts are what players' settings files hold: never change one, or a player
// loses what was stored under it (two keep historic spellings, "laodingImages" and "…Responce").
// Main thread only, as the store itself.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/storage/Settings.hpp"

namespace setting {

// A key of the settings store whose values are of type T (bool, int or std::string). A read of a
// key that is missing, or stored with another type, gives the fallback.
template <class T>
class Key {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>,
                  "the store keeps bool, int and string values");

public:
    explicit constexpr Key(const char* text) : text_(text) {}
    constexpr const char* text() const { return text_; }

    T get(const T& fallback = T{}) const {
        engine::Settings& s = engine::Settings::instance();
        if constexpr (std::is_same_v<T, bool>) {
            return s.getBool(text_, fallback);
        } else if constexpr (std::is_same_v<T, int>) {
            return s.getInt(text_, fallback);
        } else {
            return s.getString(text_, fallback);
        }
    }

    void set(const T& value) const {
        engine::Settings& s = engine::Settings::instance();
        if constexpr (std::is_same_v<T, bool>) {
            s.setBool(text_, value);
        } else if constexpr (std::is_same_v<T, int>) {
            s.setInt(text_, value);
        } else {
            s.setString(text_, value);
        }
    }
    void set(const char* value) const requires(std::is_same_v<T, std::string>) {
        engine::Settings::instance().setString(text_, value);
    }
    // A bool into a number or a number into a flag is a mix-up, not a conversion.
    void set(bool) const requires(!std::is_same_v<T, bool>) = delete;
    void set(int) const requires(std::is_same_v<T, bool>) = delete;

private:
    const char* text_;
};

// --- progress and the touch gate ---
inline constexpr Key<int> cLevel{"cLevel"};  // the level the map points at, 0 … 9
inline constexpr Key<bool> touchState{"touchState"};
// --- sound ---
inline constexpr Key<bool> soundState{"soundState"};
inline constexpr Key<bool> effectState{"effectState"};
// --- launch ---
inline constexpr Key<bool> firstStart{"firstStart"};
inline constexpr Key<bool> isAdLoaded{"isAdLoaded"};
// --- banner and interstitial ---
inline constexpr Key<bool> scaleY{"scaleY"};  // the host reported a banner: scenes are squashed
inline constexpr Key<int> adData{"adData"};   // the banner's height as the host reported it
inline constexpr Key<bool> bannerAllowed{"bannerAllowed"};
inline constexpr Key<bool> isOnLoading{"isOnLoading"};  // the ad-loading overlay is up
inline constexpr Key<int> useCase{"useCase"};           // the interstitial timing (PromotionTiming)
inline constexpr Key<int> load{"load"};
inline constexpr Key<int> show{"show"};
// --- the title scene and its popup ---
inline constexpr Key<bool> isOnMain{"isOnMain"};
inline constexpr Key<bool> isAdShowing{"isAdShowing"};
inline constexpr Key<bool> firstLoad{"firstLoad"};
// --- cross-promotion: the fetched bodies ("NULL" for none), the pictures and their flags ---
inline constexpr Key<std::string> rulesMetaResponse{"rulesMetaResponce"};
inline constexpr Key<std::string> rulesExitMetaResponse{"rulesExitMetaResponce"};
inline constexpr Key<std::string> adImagePath{"adImagePath"};
inline constexpr Key<std::string> exitImagePath{"exitImagePath"};
inline constexpr Key<std::string> newImagePath{"newImagePath"};
inline constexpr Key<bool> loadingImages{"laodingImages"};
inline constexpr Key<bool> downloadAdImageComplete{"downloadAdImageComplete"};
inline constexpr Key<bool> downloadExitImageComplete{"downloadExitImageComplete"};
inline constexpr Key<bool> downloadThumbImageComplete{"downloadThumbImageComplete"};

// Every key's text, so a second key with the text of another cannot be added.
inline constexpr std::array kAllTexts = {cLevel.text(),
                                         touchState.text(),
                                         soundState.text(),
                                         effectState.text(),
                                         firstStart.text(),
                                         isAdLoaded.text(),
                                         scaleY.text(),
                                         adData.text(),
                                         bannerAllowed.text(),
                                         isOnLoading.text(),
                                         useCase.text(),
                                         load.text(),
                                         show.text(),
                                         isOnMain.text(),
                                         isAdShowing.text(),
                                         firstLoad.text(),
                                         rulesMetaResponse.text(),
                                         rulesExitMetaResponse.text(),
                                         adImagePath.text(),
                                         exitImagePath.text(),
                                         newImagePath.text(),
                                         loadingImages.text(),
                                         downloadAdImageComplete.text(),
                                         downloadExitImageComplete.text(),
                                         downloadThumbImageComplete.text()};

constexpr bool allTextsDistinct() {
    for (std::size_t i = 0; i < kAllTexts.size(); ++i)
        for (std::size_t j = i + 1; j < kAllTexts.size(); ++j)
            if (std::string_view(kAllTexts[i]) == kAllTexts[j]) return false;
    return true;
}
static_assert(allTextsDistinct(), "two settings keys share a text");

}  // namespace setting

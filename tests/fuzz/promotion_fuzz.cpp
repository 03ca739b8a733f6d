// The promotion server's two text files, the metadata ("|"-separated fields) and the exit list
// (items with <ids> and <img>): any body parses, and what comes out is checked as the game checks
// it before use (app ids before a store page opens, picture URLs before a download).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.hpp"
#include "bridge/Promotion.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    PromotionMetadata meta = parsePromotionMetadata(body);
    if (meta.fieldCount > 9) fuzzsupport::fail("more than nine metadata fields");
    for (const std::string& app : meta.apps) (void)isWellFormedAppId(app);
    (void)isWellFormedAppId(meta.featuredApp);
    (void)isAcceptablePictureUrl(meta.thumbUrl);
    (void)isAcceptablePictureUrl(meta.proUrl);
    if (meta.useCase) (void)PromotionTiming::useCase(*meta.useCase);

    PromotionExitList exits = parsePromotionExitList(body);
    if (exits.imageApp < -1 || exits.imageApp > 1) fuzzsupport::fail("the exit picture belongs to no app");
    if (exits.imageApp == -1 && !exits.imageUrl.empty()) fuzzsupport::fail("an exit picture without its app");
    for (const std::string& id : exits.appIds) {
        if (isWellFormedAppId(id) && (id.empty() || id.size() > 255)) fuzzsupport::fail("a bad app id passed");
    }
    (void)isAcceptablePictureUrl(exits.imageUrl);
    return 0;
}

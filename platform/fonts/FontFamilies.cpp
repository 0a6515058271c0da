/*
 * Lists the family names that fontconfig reports for scalable TrueType fonts, as UTF-16, sorted
 * and without duplicates. GetInstalledFontFamilies builds that whole list on each call and copies
 * out as much as the caller's array holds.
 */
#include "platform/fonts/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "platform/sys/Utf16.h"

namespace qx {

std::vector<std::u16string> ListInstalledFontFamilies()
{
    std::vector<std::u16string> names;
    static const bool initialised = FcInit() == FcTrue;
    if (!initialised)
        return names;
    FcPattern* pattern = FcPatternCreate();
    // A listed font carries only the properties named here, so each one read in the loop must be
    // in this set.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcBool scalable = FcFalse;
        FcChar8* format = nullptr;
        FcChar8* family = nullptr;
        // Only what FindFaceFile would open: scalable, TrueType outlines.
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
            continue;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
            continue;
        // Only a font's first family name is used.
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        names.push_back(platform::Utf8ToUtf16(reinterpret_cast<const char*>(family)));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    std::sort(names.begin(), names.end());
    // unique drops only neighbours that are equal, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int GetInstalledFontFamilies(std::span<std::u16string> names)
{
    std::vector<std::u16string> all = ListInstalledFontFamilies();
    std::size_t n = std::min(names.size(), all.size());
    std::copy_n(all.begin(), n, names.begin());
    // The full number, not the number copied: with 10 families and an array of 3, three names are
    // filled in and 10 is returned.
    return static_cast<int>(all.size());
}

}  // namespace qx

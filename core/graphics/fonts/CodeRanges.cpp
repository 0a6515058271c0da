/*
 * Holds a fixed list of named code ranges and hands out its rows by index. A row's position is its
 * identity: the code table functions ask GetCodeRange for a number, walk the rows from 0 to
 * kCodeRangeCount - 1, or search them by name and keep the position found. The list is constant
 * data built at compile time, so it needs no set-up call, does not change at run time and can be
 * read in any order. Rows beyond the basic plane stay in the list so that their names and
 * positions exist, although selecting one marks no code.
 */
#include "core/graphics/fonts/CodeTable.h"

namespace {

// The ranges beyond the basic plane keep their names for the dialogs; their codes
// never reach a table, so only the fact that they lie above 0xFFFF is kept.
constexpr std::uint32_t kAbove = 0x10000;

// Both bounds are inclusive: "Basic Latin", 0x0020 to 0x007E, is 95 codes. Rows overlap, as
// "Symbols" (75) spans rows 76 to 106, so counts per range do not add up to a total; a code such
// as 0x19D0 lies in broad rows alone. Names repeat too: a search from the top finds "Ethiopic
// Extended" at 49, so 112 is reached by index only. An inserted row shifts every later index,
// which callers holding numbers would not notice. More rows than kCodeRangeCount fail to compile,
// while fewer leave blank rows at the end without an error.
constexpr qx::CodeRange kRanges[qx::kCodeRangeCount] = {
    {"All glyphs", 0x0000, 0xFFFF},  // 0
    {"Basic Multilingual Plane", 0x0000, 0xFFFF},  // 1
    {"Alphabetic", 0x0000, 0x1FFF},  // 2
    {"C0 Control Character", 0x0000, 0x001F},  // 3
    {"NUL, Default Character", 0x0000, 0x0000},  // 4
    {"Basic Latin", 0x0020, 0x007E},  // 5
    {"Delete Character", 0x007F, 0x007F},  // 6
    {"C1 Control Character", 0x0080, 0x009F},  // 7
    {"Latin-1 Supplement", 0x00A0, 0x00FF},  // 8
    {"Latin Extended-A", 0x0100, 0x017F},  // 9
    {"Latin Extended-B", 0x0180, 0x024F},  // 10
    {"IPA Extensions", 0x0250, 0x02AF},  // 11
    {"Spacing Modifier Letters", 0x02B0, 0x02FF},  // 12
    {"Combining Diacritical Marks", 0x0300, 0x036F},  // 13
    {"Greek", 0x0370, 0x03FF},  // 14
    {"Cyrillic", 0x0400, 0x04FF},  // 15
    {"Cyrillic Supplement", 0x0500, 0x052F},  // 16
    {"Armenian", 0x0530, 0x058F},  // 17
    {"Hebrew", 0x0590, 0x05FF},  // 18
    {"Arabic", 0x0600, 0x06FF},  // 19
    {"Syriac", 0x0700, 0x074F},  // 20
    {"N'ko", 0x0750, 0x077F},  // 21
    {"Thaana", 0x0780, 0x07BF},  // 22
    {"Avestan", 0x07C0, 0x07FF},  // 23
    {"Phoenician", 0x0800, 0x081F},  // 24
    {"Aramaic", 0x0820, 0x083F},  // 25
    {"Pahlavi", 0x0840, 0x087F},  // 26
    {"Tifinagh", 0x0880, 0x08AF},  // 27
    {"Samaritan", 0x08B0, 0x08CF},  // 28
    {"Mandaic", 0x08D0, 0x08FF},  // 29
    {"Devangari", 0x0900, 0x097F},  // 30
    {"Bengali", 0x0980, 0x09FF},  // 31
    {"Gurmukhi", 0x0A00, 0x0A7F},  // 32
    {"Gujarati", 0x0A80, 0x0AFF},  // 33
    {"Oriya", 0x0B00, 0x0B7F},  // 34
    {"Tamil", 0x0B80, 0x0BFF},  // 35
    {"Telugu", 0x0C00, 0x0C7F},  // 36
    {"Kannada", 0x0C80, 0x0CFF},  // 37
    {"Malayalam", 0x0D00, 0x0D7F},  // 38
    {"Sinhala", 0x0D80, 0x0DFF},  // 39
    {"Thai", 0x0E00, 0x0E7F},  // 40
    {"Lao", 0x0E80, 0x0EFF},  // 41
    {"Tibetan", 0x0F00, 0x0FFF},  // 42
    {"Myanmar", 0x1000, 0x109F},  // 43
    {"Georgian", 0x10A0, 0x10FF},  // 44
    {"Hangul Jamo, Choseong", 0x1100, 0x115F},  // 45
    {"Hangul Jamo, Jungseong", 0x1160, 0x11A7},  // 46
    {"Hangul Jamo, Jongseong", 0x11A8, 0x11FF},  // 47
    {"Ethiopic", 0x1200, 0x137F},  // 48
    {"Ethiopic Extended", 0x1380, 0x139F},  // 49
    {"Cherokee", 0x13A0, 0x13FF},  // 50
    {"Unified Canadian Aboriginal Syllabics", 0x1400, 0x167F},  // 51
    {"Ogham", 0x1680, 0x169F},  // 52
    {"Runic", 0x16A0, 0x16FF},  // 53
    {"Tagalog", 0x1700, 0x171F},  // 54
    {"Hanunóo", 0x1720, 0x173F},  // 55
    {"Buhid", 0x1740, 0x175F},  // 56
    {"Tagbanwa", 0x1760, 0x177F},  // 57
    {"Khmer", 0x1780, 0x17AF},  // 58
    {"Mongolian", 0x17B0, 0x17FF},  // 59
    {"Cham", 0x1800, 0x18FF},  // 60
    {"Limbu", 0x1900, 0x194F},  // 61
    {"Tai Le", 0x1950, 0x197F},  // 62
    {"Viêt Thái", 0x1980, 0x19CF},  // 63
    {"New Tai Lu", 0x1A00, 0x1A5F},  // 64
    {"Lanna", 0x1A80, 0x1ADF},  // 65
    {"Batak", 0x1B00, 0x1B3F},  // 66
    {"Buginese", 0x1B40, 0x1B5F},  // 67
    {"Javanese", 0x1B80, 0x1BCF},  // 68
    {"Meithei/Manipuri", 0x1C00, 0x1C5F},  // 69
    {"Lepcha", 0x1C80, 0x1CBF},  // 70
    {"Kayah Li", 0x1CC0, 0x1CFF},  // 71
    {"Phonetic Extensions", 0x1D00, 0x1DFF},  // 72
    {"Latin Extended Additional", 0x1E00, 0x1EFF},  // 73
    {"Greek Extended", 0x1F00, 0x1FFF},  // 74
    {"Symbols", 0x2000, 0x2BFF},  // 75
    {"General Punctuation", 0x2000, 0x206F},  // 76
    {"Super and Sub scripts", 0x2070, 0x209F},  // 77
    {"Currency Symbols", 0x20A0, 0x20CF},  // 78
    {"Combining marks for Symbols", 0x20D0, 0x20FF},  // 79
    {"Letterlike Symbols", 0x2100, 0x214F},  // 80
    {"Number Forms", 0x2150, 0x218F},  // 81
    {"Arrows", 0x2190, 0x21FF},  // 82
    {"Mathematical Symbols", 0x2200, 0x22FF},  // 83
    {"Technical Symbols", 0x2300, 0x23FF},  // 84
    {"Control Pictures", 0x2400, 0x243F},  // 85
    {"OCR", 0x2440, 0x245F},  // 86
    {"Enclosed Alphanumerics", 0x2460, 0x24FF},  // 87
    {"Box Drawing", 0x2500, 0x257F},  // 88
    {"Block Elements", 0x2580, 0x259F},  // 89
    {"Geometric Shapes", 0x25A0, 0x25FF},  // 90
    {"Miscellaneous Symbols", 0x2600, 0x267F},  // 91
    {"Dingbats", 0x2700, 0x27BF},  // 92
    {"Dingbats", 0x2700, 0x27BF},  // 93
    {"Miscellaneous Math Symbols-A", 0x27C0, 0x27DF},  // 94
    {"Math Miscellaneous Symbols-A", 0x27C0, 0x27DF},  // 95
    {"Supplemental Arrows-A", 0x27E0, 0x27FF},  // 96
    {"Arrows Supplemental-A", 0x27E0, 0x27FF},  // 97
    {"Braille Patterns", 0x2800, 0x28FF},  // 98
    {"Supplemental Arrows-B", 0x2900, 0x297F},  // 99
    {"Arrows Supplemental-B", 0x2900, 0x297F},  // 100
    {"Miscellaneous Math Symbols-B", 0x2980, 0x29FF},  // 101
    {"Math Miscellaneous Symbols-B", 0x2980, 0x29FF},  // 102
    {"Supplemental Math Operators", 0x2A00, 0x2AFF},  // 103
    {"Math Supplemental Operators", 0x2A00, 0x2AFF},  // 104
    {"Supplemental Symbols", 0x2B00, 0x2BFF},  // 105
    {"Symbols Supplemental", 0x2B00, 0x2BFF},  // 106
    {"Alphabetic Extended", 0x2C00, 0x2FFF},  // 107
    {"Coptic", 0x2C00, 0x2C3F},  // 108
    {"Hungarian Runic", 0x2C40, 0x2C6F},  // 109
    {"Runic Hungarian", 0x2C40, 0x2C6F},  // 110
    {"Glagolitic", 0x2C80, 0x2CDF},  // 111
    {"Ethiopic Extended", 0x2D00, 0x2D5F},  // 112
    {"Ol Cemet'", 0x2D80, 0x2DAF},  // 113
    {"Sorang Sng.", 0x2DB0, 0x2DDF},  // 114
    {"Siloti Nagri", 0x2E00, 0x2E3F},  // 115
    {"Varang Kshiti", 0x2E40, 0x2E7F},  // 116
    {"CJK Radicals", 0x2E80, 0x2EFF},  // 117
    {"Kanqxi Radicals", 0x2F00, 0x2FDF},  // 118
    {"IDC", 0x2FE0, 0x2FEF},  // 119
    {"CJK Phonetics and Symbols", 0x3000, 0x33FF},  // 120
    {"CJK Symbols and Punctuation", 0x3000, 0x303F},  // 121
    {"Hiragana", 0x3040, 0x309F},  // 122
    {"Katakana", 0x30A0, 0x30FF},  // 123
    {"Bopomofo", 0x3100, 0x312F},  // 124
    {"Hangul Compatibility Jamo", 0x3130, 0x318F},  // 125
    {"Kanbun", 0x3190, 0x319F},  // 126
    {"Enclosed CJK Letters and Months", 0x3200, 0x32FF},  // 127
    {"CJK Enclosed Letters and Months", 0x3200, 0x32FF},  // 128
    {"CJK Compatibility", 0x3300, 0x33FF},  // 129
    {"CJK Unified Ideographs Extension A", 0x3400, 0x4DFF},  // 130
    {"Yijing Hexagram Symbols", 0x4DB0, 0x4DFF},  // 131
    {"CJK Unified Ideographs", 0x4E00, 0x9FFF},  // 132
    {"Yi", 0xA000, 0xABFF},  // 133
    {"Yi Radicals", 0xA490, 0xA4AF},  // 134
    {"Yi Extensions", 0xA500, 0xA93F},  // 135
    {"Pahawh Hmong", 0xA900, 0xA93F},  // 136
    {"Chakma", 0xA980, 0xA9CF},  // 137
    {"Newari", 0xAA00, 0xAA5F},  // 138
    {"Siddham", 0xAA80, 0xAACF},  // 139
    {"Phags-pa", 0xAB00, 0xAB5F},  // 140
    {"Hangul Syllables", 0xAC00, 0xD7A3},  // 141
    {"High Surrogate", 0xD800, 0xDBFF},  // 142
    {"Surrogate High", 0xD800, 0xDBFF},  // 143
    {"Surrogate High, Non Private Use", 0xD800, 0xDB7F},  // 144
    {"Surrogate High, Private Use", 0xDB80, 0xDBFF},  // 145
    {"Low Surrogate", 0xDC00, 0xDFFF},  // 146
    {"Private/Corporate Use", 0xE000, 0xF8FF},  // 147
    {"Private Use", 0xE000, 0xE0FF},  // 148
    {"Corporate Use", 0xF500, 0xF8FF},  // 149
    {"CJK Compatibility Ideographs", 0xF900, 0xFAFF},  // 150
    {"Alphabetic Presentation Forms", 0xFB00, 0xFB4F},  // 151
    {"Latin Ligatures", 0xFB00, 0xFB05},  // 152
    {"Armenian Ligatures", 0xFB13, 0xFB17},  // 153
    {"Hebrew Ligatures/Pointed Letters", 0xFB1E, 0xFB4F},  // 154
    {"Arabic Presentation Forms A", 0xFB50, 0xFDFF},  // 155
    {"Combining half marks", 0xFE20, 0xFE2F},  // 156
    {"CJK Compatibility Forms", 0xFE30, 0xFE4F},  // 157
    {"Small Form Variants", 0xFE50, 0xFE6F},  // 158
    {"Arabic Presentation Forms B", 0xFE70, 0xFEFE},  // 159
    {"Byte Order Mark", 0xFEFF, 0xFEFF},  // 160
    {"Half and Full Width Forms", 0xFF00, 0xFFEF},  // 161
    {"Latin Full Width Forms", 0xFF01, 0xFF5E},  // 162
    {"KataKana Half Width Forms", 0xFF61, 0xFF9F},  // 163
    {"Hangul Jamo Half Width Forms", 0xFFA0, 0xFFDC},  // 164
    {"Specials", 0xFFF0, 0xFFFD},  // 165
    {"Not a Unicode Character", 0xFFFE, 0xFFFE},  // 166
    {"Signature Mark", 0xFFFF, 0xFFFF},  // 167
    {"Unicode Supplementary Multilingual Plane", kAbove, kAbove},  // 168
    {"Supplementary Multilingual Plane", kAbove, kAbove},  // 169
    {"Aegean scripts", kAbove, kAbove},  // 170
    {"Linear B Syllabary", kAbove, kAbove},  // 171
    {"Linear B Ideograms", kAbove, kAbove},  // 172
    {"Aegean numbers", kAbove, kAbove},  // 173
    {"Linear A", kAbove, kAbove},  // 174
    {"Alphabetic and syllabic LTR scripts", kAbove, kAbove},  // 175
    {"Old Italic", kAbove, kAbove},  // 176
    {"Gothic", kAbove, kAbove},  // 177
    {"Old Permic", kAbove, kAbove},  // 178
    {"Ugaritic", kAbove, kAbove},  // 179
    {"Deseret", kAbove, kAbove},  // 180
    {"Shavian", kAbove, kAbove},  // 181
    {"Osmanya", kAbove, kAbove},  // 182
    {"Pollard", kAbove, kAbove},  // 183
    {"Alphabetic and syllabic RTL scripts", kAbove, kAbove},  // 184
    {"Cypriot", kAbove, kAbove},  // 185
    {"Meriotic", kAbove, kAbove},  // 186
    {"Balti", kAbove, kAbove},  // 187
    {"Kharosthi", kAbove, kAbove},  // 188
    {"Brahmic scripts", kAbove, kAbove},  // 189
    {"African and other syllabic scripts", kAbove, kAbove},  // 190
    {"Scripts for invented languages", kAbove, kAbove},  // 191
    {"Tengwar", kAbove, kAbove},  // 192
    {"Cirth", kAbove, kAbove},  // 193
    {"Blissymbols", kAbove, kAbove},  // 194
    {"Cuneiform and other Near Eastern Scripts", kAbove, kAbove},  // 195
    {"Undeciphered scripts", kAbove, kAbove},  // 196
    {"North American ideographs and pictograms", kAbove, kAbove},  // 197
    {"Egyptian and Mayan hieroglyphs", kAbove, kAbove},  // 198
    {"Sumerian pictograms", kAbove, kAbove},  // 199
    {"Large Asian Scripts", kAbove, kAbove},  // 200
    {"Notational systems", kAbove, kAbove},  // 201
    {"Byzantine Musical Symbols", kAbove, kAbove},  // 202
    {"Musical Symbols", kAbove, kAbove},  // 203
    {"Mathematical Alphanumeric Symbols", kAbove, kAbove},  // 204
    {"Unicode Supplementary Ideographic Plane", kAbove, kAbove},  // 205
    {"Supplementary Ideographic Plane", kAbove, kAbove},  // 206
    {"CJK Unified Ideographs Extension B", kAbove, kAbove},  // 207
    {"CJK Compatibility Ideographs Supplement", kAbove, kAbove},  // 208
    {"Unicode Supplementary Special-purpose Plane", kAbove, kAbove},  // 209
    {"Supplementary Special-purpose Plane", kAbove, kAbove},  // 210
    {"Tag characters", kAbove, kAbove},  // 211
    {"Variation Selectors", kAbove, kAbove},  // 212
    {"Supplementary Private Use Area-A", kAbove, kAbove},  // 213
    {"Supplementary Private Use Area-B", kAbove, kAbove},  // 214
};

}  // namespace

namespace qx {

// Gives the row at the index, or null when there is none. The pointer leads into the constant
// table, so it stays valid for the whole run, the caller must not free it, and two calls with the
// same index give the same address. Neighbouring rows may describe the same span: 94 and 95 both
// give 0x27C0 to 0x27DF, under names with their words in another order. Entry r of the counts from
// CountCodesPerRange belongs to row r here, so a caller can pair a count with its name by asking
// for the same number.
const CodeRange* GetCodeRange(int index)
{
    // Both ends need the test because the index is signed and may come straight from a caller: -1
    // would read before the first row and kCodeRangeCount one past the last. SelectCodeRange
    // relies on the null and turns it into false, which is how an unknown range number is
    // reported. CountCodesPerRange and WriteCodeTableByRangeName use the result without a check,
    // which holds because their loops run from 0 to kCodeRangeCount - 1; a null for an index in
    // that span would break both.
    if (index < 0 || index >= kCodeRangeCount)
        return nullptr;
    // A row above the basic plane is returned like the others, not as null. Index 168, for
    // example, yields a name and the bounds 0x10000 and 0x10000: SelectCodeRange then returns true
    // after marking nothing, and CountCodesPerRange has to test the first bound before using it as
    // a subscript. Code that takes bounds from here must therefore compare them with the size of
    // its own table. Index 19, by contrast, gives "Arabic", 0x0600 to 0x06FF, whose 256 codes can
    // all be marked.
    return &kRanges[index];
}

}  // namespace qx

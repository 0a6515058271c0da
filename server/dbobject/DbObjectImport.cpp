/*
 * Fills the holder from a file, choosing the reader by the format text passed in and not by the
 * file's extension. Object files, templates, fonts and plots go through a record stream into
 * Restore, drawings end up in a new graphic object, and pictures are drawn into the bitmap already
 * held. A format that matches no branch is tried as a font. New objects are made for the default
 * database and pass to the holder through Hold, and a successful import ends with a dump of the
 * held object.
 */
#include "server/dbobject/CDbObjectHolder.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SvgFontImport.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/logos/SECScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/Database.h"
#include "core/persist/DbStreams.h"
#include "core/persist/ImportConverter.h"
#include "core/templatetext/CTemplate.h"
#include "platform/image/Image.h"
#include "platform/sys/BoundedFile.h"
#include "tools/mclreader/CMorcel.h"

namespace {

// Object files and picture files larger than this are refused.
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
// Micrometres per point (25400 / 72) in single precision.
constexpr float kMorcelScale = 352.77777099609375f;
// The widest class, category and name field an object file reader takes.
constexpr std::size_t kMaxFieldLength = 29;

// Indexed by the cause that LoadImageFile reports. The order follows the cause codes of MFC's
// CFileException, so entries must not be moved; index 0 stands for no error and has no text.
const char* const kFileExceptionTexts[] = {
    nullptr,
    "ERROR: CFileException::generic",
    "ERROR: CFileException::fileNotFound",
    "ERROR: CFileException::badPath",
    "ERROR: CFileException::tooManyOpenFiles",
    "ERROR: CFileException::accessDenied",
    "ERROR: CFileException::invalidFile",
    "ERROR: CFileException::removeCurrentDir",
    "ERROR: CFileException::directoryFull",
    "ERROR: CFileException::badSeek",
    "ERROR: CFileException::hardIO",
    "ERROR: CFileException::sharingViolation",
    "ERROR: CFileException::lockViolation",
    "ERROR: CFileException::diskFull",
    "ERROR: CFileException::endOfFile",
};

bool IsOneOf(const std::string& value, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        if (value == name)
            return true;
    return false;
}

// The whole file as bytes; false when it cannot be read, is no regular file (a named pipe
// must not stop the import) or is too large.
bool ReadFile(const std::string& path, std::string& out)
{
    return qx::ReadOutsideFile(path, kMaxFileBytes, out) == qx::OutsideFileError::None;
}

// Reads a record into the object; false on an exception or a failed read.
bool RestoreFrom(PPersistent& object, CIStream& is)
{
    // Failures counted before this record must not affect the verdict, hence the reset. Afterwards
    // both the stream state and the failure count decide, and an exception counts as a failed
    // read.
    try {
        is.ResetFailures();
        object.Restore(is);
        return !is.fail() && is.GetFailures() == 0;
    } catch (const PPersistent::Exception&) {
        return false;
    }
}

template <class T>
std::unique_ptr<T> Make()
{
    return std::make_unique<T>(&Database::GetDefault());
}

std::string Digits(std::size_t value)
{
    return std::to_string(value);  // integers only: no locale involved
}

int32_t Truncated(float value)
{
    // NaN is the one value unequal to itself and gives 0. The limit 2147483520 is the largest
    // float below 2^31, since converting a float outside the range of int32_t is undefined: 3e9
    // gives 2147483520 and -1.9 gives -1.
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

}  // namespace

bool CDbObjectHolder::Import(std::string_view format, const std::string& fileName)
{
    const std::string type = qx::LowerAscii(format);
    // Refused before the release below, so the held object stays.
    if (type == "dib")
        return false;
    // A held bitmap or font survives because the picture branch draws into that bitmap and a
    // system font request fills that font. Other objects go now, even if the import then fails.
    if (m_pObject && !dynamic_cast<CScaleBitmap*>(m_pObject) && !dynamic_cast<CCFont*>(m_pObject))
        Release();

    bool done = false;
    const std::string title = FileTitle(fileName);
    if (IsOneOf(type, {"dbf", "tpl", "tem", "lgo", "par", "fn", "prd", "lns", "sc", "cf"})) {
        std::string bytes;
        if (!ReadFile(fileName, bytes))
            return false;
        DbIStream is(bytes);
        std::string className;
        if (!is.ReadToken(className, ':', kMaxFieldLength))
            return false;
        std::unique_ptr<PPersistent> object = Database::GetDefault().CreateObject(className);
        if (!object)
            return false;
        PPersistent* read = object.get();
        // Hold takes the ownership, and the raw pointer keeps the object reachable for reading.
        // Category and name follow the record in the stream, so they can be read only after
        // Restore has consumed its part.
        Hold(std::move(object));
        if (!RestoreFrom(*read, is))
            return false;
        std::string category;
        std::string name;
        if (!is.ReadToken(category, ':', kMaxFieldLength) || !is.ReadToken(name, ':', kMaxFieldLength))
            return false;
        m_sCategory = category == "Order" ? "Job" : category;
        m_sName = name;
        done = true;
    } else if (type == "adf" || type == "fnt") {
        std::string bytes;
        if (!ReadFile(fileName, bytes) || bytes.empty())
            return false;
        std::unique_ptr<PPersistent> object;
        std::string record;
        if (type == "adf") {
            object = std::make_unique<CTemplate>(&Database::GetDefault());
            // The template's record is length, ':' and text, so a file holding "abc" becomes
            // "3:abc"; the font's record below would be "M3abc", without the colon.
            record = Digits(bytes.size()) + ":" + bytes;
        } else {
            object = Make<CCFont>();
            record = "M" + Digits(bytes.size()) + bytes;
        }
        DbIStream is(record);
        if (!RestoreFrom(*object, is))
            return false;
        Hold(std::move(object));
        m_sCategory = type == "adf" ? "Template" : "Font";
        m_sName = title;
        done = true;
    } else if (type == "plt") {
        std::string bytes;
        if (!ReadFile(fileName, bytes))
            return false;
        auto logo = Make<CLogo>();
        // A plot file is already the logo's record and needs no prefix.
        DbIStream is(bytes);
        if (!RestoreFrom(*logo, is))
            return false;
        Hold(std::move(logo));
        m_sCategory = "Logo";
        m_sName = title;
        done = true;
    } else if (type == "mcl") {
        done = ImportLogoThroughMorcel(fileName);
    } else if (type == "bmp" || type == "jpg" || type == "jpeg") {
        // No bitmap is created here: the held one supplies the threshold for the conversion, so
        // without it the import fails.
        auto* bitmap = dynamic_cast<CScaleBitmap*>(m_pObject);
        if (!bitmap)
            return false;
        qx::platform::RgbImage image;
        int cause = 0;
        const auto kind = type == "bmp" ? qx::platform::ImageFormat::Bmp : qx::platform::ImageFormat::Jpeg;
        if (!qx::platform::LoadImageFile(fileName, kind, image, &cause)) {
            // Cause 0 has a null text, which fputs must not get, and a cause past the table has
            // none.
            if (cause > 0 && cause < static_cast<int>(std::size(kFileExceptionTexts))) {
                std::fputs(kFileExceptionTexts[cause], stdout);
                std::fflush(stdout);
            }
            return false;
        }
        m_sCategory = "Template";
        m_sName = title;
        done = SECScaleBitmap(std::move(image)).ToBitmap(*bitmap);
    } else if (IsOneOf(type, {"ai", "dxf", "ps", "eps", "pdf", "dwg", "hpg"})) {
        done = ImportConvertedDrawing(fileName);
    } else if (type == "obj") {
        auto lens = Make<CLens>();
        CLens::CreateLens(lens.get(), fileName.c_str(), false);
        Hold(std::move(lens));
        done = true;
    } else if (type == "hd") {
        auto scanner = Make<CScanner>();
        CLens::CreateScanner(scanner.get(), fileName.c_str(), false);
        Hold(std::move(scanner));
        done = true;
    } else {
        done = ImportFont(type, fileName);
    }
    if (done)
        WriteImportDump();  // a failed dump leaves the import as it is
    return done;
}

bool CDbObjectHolder::ImportLogoThroughMorcel(const std::string& fileName)
{
    auto object = Make<CGraphObject>();
    CMorcel morcel;
    // A file that does not read leaves no members worth reading.
    if (morcel.Import(fileName.c_str()) != 0) {
        Release();
        return false;
    }
    // The step through uint16_t keeps the low 16 bits, so a scaled value of 40000 becomes -25536
    // and is not limited to 32767.
    object->SetRefPoint(static_cast<int16_t>(static_cast<uint16_t>(Truncated(morcel.m_fBoxLeft * kMorcelScale))),
                        static_cast<int16_t>(static_cast<uint16_t>(Truncated(morcel.m_fBoxBottom * kMorcelScale))));
    object->SetWidth(Truncated(morcel.m_fBoxWidth * kMorcelScale));
    object->SetHeight(Truncated(morcel.m_fBoxHeight * kMorcelScale));

    auto* shape = new CGraphShape;
    bool ok = object->AddShape(shape, 1);
    const float* values = morcel.m_pPolygons;
    const long count = morcel.m_nPolygonValues;
    long at = 0;
    // Each polygon is a count n, a start point and n further points: the values 2, 0, 0, 1, 0, 1,
    // 1 use 3 + 2 * 2 = 7 entries and give the unscaled vectors (0,0)-(1,0) and (1,0)-(1,1).
    for (int p = 0; ok && p < morcel.m_nPolygons; ++p) {
        if (at + 3 > count) {
            ok = false;
            break;
        }
        const float n = values[at];
        float x = values[at + 1];
        float y = values[at + 2];
        at += 3;
        auto* polygon = new CGraphPolygon;
        if (!shape->AddPolygon(polygon)) {
            ok = false;
            break;
        }
        // The count is a float: the array's real length bounds the walk.
        const long points = n > 0 && n == n ? static_cast<long>(std::min(n, 1.0e9f)) : 0;
        for (long i = 0; i < points; ++i) {
            if (at + 2 > count) {
                ok = false;
                break;
            }
            const float nx = values[at];
            const float ny = values[at + 1];
            at += 2;
            if (!polygon->AddPrimitive(new CGraphVector(x * kMorcelScale, y * kMorcelScale, nx * kMorcelScale,
                                                        ny * kMorcelScale))) {
                ok = false;
                break;
            }
            // The end of this vector is the start of the next, which keeps the outline connected.
            x = nx;
            y = ny;
        }
    }
    // Done only after the walk, because values points into the reader's own array.
    morcel.ClearMembers();
    // The half-built object is freed by its unique_ptr; the holder is emptied as well.
    if (!ok) {
        Release();
        return false;
    }
    Hold(std::move(object));
    m_sCategory = "Logo";
    m_sName = FileTitle(fileName);
    return true;
}

bool CDbObjectHolder::ImportConvertedDrawing(const std::string& fileName)
{
    std::string converted = fileName;
    // The converter gets the path by reference. Afterwards it names the file to read, while
    // fileName keeps the user's choice for the title.
    if (RunImportConverter(converted, "__aitmp.ai") != 0) {
        Release();
        return false;
    }
    std::ifstream in(converted, std::ios::binary);
    if (!in) {
        Release();
        return false;
    }
    auto object = Make<CGraphObject>();
    if (!object->ReadPlot(in)) {
        Release();
        return false;
    }
    Hold(std::move(object));
    m_sCategory = "Logo";
    // The title of the drawing the user chose, not of the converter's temporary output.
    m_sName = FileTitle(fileName);
    return true;
}

bool CDbObjectHolder::ImportFont(const std::string& type, const std::string& fileName)
{
    // A file with another format text still passes when it is recognised as an SVG font.
    if (!IsOneOf(type, {"ttf", "otf", "pfb", "pfa", "afb", "svg"}) && !IsSvgFontFile(fileName))
        return false;
    SystemFontRequest request;
    // An existing file wins over the request form, since a path may contain ':' too.
    if (!IsExistingFontFile(fileName) && ParseSystemFontRequest(fileName, request)) {
        // "<face or file>:<style>:<range>:<name>" into the held font.
        auto* font = dynamic_cast<CCFont*>(m_pObject);
        if (!font)
            return false;
        // A face that is a file replaces the held font, and one without glyphs is refused before
        // the replacement. Otherwise the system font is read into the held font in place.
        if (IsExistingFontFile(request.face)) {
            std::unique_ptr<CCFont> read = ImportFontFile(request.face, &Database::GetDefault());
            if (!read || read->GetGlyphCount() == 0)
                return false;
            Hold(std::move(read));
        } else if (!ImportSystemFont(request, *font)) {
            return false;
        }
        m_sCategory = "Font";
        m_sName = request.name;
        return true;
    }
    // The search starts at index 1, so a leading dot does not count: ".ttf" is refused, "a.ttf"
    // goes on.
    if (fileName.find('.', 1) == std::string::npos)
        return false;
    std::unique_ptr<CCFont> font = ImportTrueTypeFont(fileName, &Database::GetDefault());
    if (!font)
        return false;
    Hold(std::move(font));
    return true;
}

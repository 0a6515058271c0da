#pragma once
#include "core/graphics/logos/PLogo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CIStream;
class COStream;
class CPolygroup;

// The vector logo: closed 16-bit contours centred on (0, 0) and the logo's size.
// The contours carry glyph metrics (x origin -width/2, baseline -height/2,
// advance = width, em height = height), so a logo is placed like a glyph.
//
// Record: "L:" "V3.2:" uuid ':' width ':' height ':' contours record, trailer.
// Also read: bodies of 5-byte MCL records (first byte 1, 2, 4 or 5) and HP-GL
// text (first byte 3, 27 or 'I'), which are centred and measured. The body may
// live in the own file "<name>.lgo.gz".
class CLogo : public PLogo {
public:
    static constexpr const char* kClassName = "CLogo";
    static constexpr int kContourCapacity = 5;
    // Versions up to this one carry a UUID.
    static constexpr const char* kLastVersionWithUuid = "V3.7";

    explicit CLogo(CPerDatabase* database = nullptr);
    ~CLogo() override;

    // The factory of the class registry.
    static std::unique_ptr<PPersistent> Create(CPerDatabase* database);

    // With write-nothing set, nothing at all.
    void Store(COStream& os) override;
    // From the stream, or with the own-file flag from "<name>.lgo.gz" (gzip or
    // plain). No name, a refused name or a file that cannot be read: 1793.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    // "Width" and "Height" as decimal text; other names: false and empty text.
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // Persistent slots (and observers, as for every logo), contours, size, UUID.
    void Assign(const PPersistent& other) override;

    // Reads one body and the trailer. An unknown first byte prints
    // "Logo fomrat error" and throws 1794 "CLogo", as does MCL data that cannot be
    // read; both leave the logo without contours. A malformed current-form
    // record fails the stream and leaves the contours empty.
    void ReadBody(CIStream& is);

    // Null after a failed read, or when assigned from a logo without contours.
    CPolygroup* GetContours() const { return m_pContours.get(); }
    uint16_t GetWidth() const { return m_wWidth; }
    uint16_t GetHeight() const { return m_wHeight; }

private:
    // MCL records into the contours; false when the reader gives up.
    bool ReadContours(CIStream& is);
    bool ReadCurrentForm(CIStream& is);
    // Centres the contours and takes their size.
    void CentreContours();
    // Glyph metrics of the contours from the logo's size.
    void SetContourMetrics();
    std::unique_ptr<CPolygroup> NewContours() const;

    std::unique_ptr<CPolygroup> m_pContours;
    uint16_t m_wWidth = 0;
    uint16_t m_wHeight = 0;
};

namespace qx {
// Puts "CLogo" into the class registry (static libraries drop self-registering files).
void RegisterLogoClass();
}  // namespace qx

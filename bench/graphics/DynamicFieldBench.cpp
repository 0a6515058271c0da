// The work a marking job does per product on its dynamic fields: Update(1)
// before the marking and Update(2) after it, over 50 fields (dates and times,
// serial numbers, shift codes) whose glyph records point at a font's glyphs.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Owns the font, the glyph records and the fields. The fields hold on to neither by ownership:
// they are given raw pointers, so they are declared last and destroyed first.
class Job {
public:
    Job()
    {
        // Codes 32 to 126 give 95 glyphs of two points. The second point and the last argument
        // (532 to 626) depend on the code, so no two glyphs are alike.
        for (int code = 32; code < 127; ++code) {
            auto glyph = std::make_unique<CPolygroup>();
            glyph->AddPoint(0, 0);
            glyph->AddPoint(code, 100);
            m_Font.SetElement(code, std::move(glyph), 500 + code);
        }
        m_Font.SetLoaded(true);  // the glyphs are all here; nothing to read
        // The item count is passed below as the literal 19 and must change together with this
        // list.
        const int dateItems[] = {1, 0, 34, 10, 9, 34, 16, 15, 14, 13, 35, 28, 27, 38, 25, 24, 38, 22, 21};
        for (int i = 0; i < 50; ++i) {
            std::unique_ptr<PDynamic> field;
            // Fifty fields in turn make 17 dates, 17 serials and 16 shift codes.
            switch (i % 3) {
            case 0: {
                auto date = std::make_unique<CDate>();
                date->SetType('D');
                date->SetFormat(dateItems, 19, CDateOffset{.days = i});
                field = std::move(date);
                break;
            }
            case 1: {
                auto serial = std::make_unique<CSerial>();
                serial->SetMaxLength(8);
                // The step and one flag vary with i: field 1 gets 2 and false, field 4 gets 1 and
                // true, field 7 gets 4 and false.
                serial->SetParameters("1", "99999999", 1, 1 + i % 4, 8, i % 2 == 0, '0', '9', false);
                field = std::move(serial);
                break;
            }
            default:
                field = std::make_unique<CShift>(std::vector<CShiftCode>{
                    {0, 0, 0, "night"}, {0, 6, 0, "early"}, {0, 14, 0, "late"}, {0, 22, 0, "night"}});
                break;
            }
            // Twenty records a field, 1,000 in all. Placement comes before the first Update, and
            // both are done here to stay out of the timing.
            field->SetPlacement(MakeRecords(20), &m_Font, 0.0f, 0.0f);
            field->Update(0);
            m_Fields.push_back(std::move(field));
        }
    }

    void MarkOnce()
    {
        // All fields finish Update(1) before the first gets Update(2), as the marking of the whole
        // product lies between the two.
        for (auto& field : m_Fields)
            field->Update(1);
        for (auto& field : m_Fields)
            field->Update(2);
    }

private:
    // The list goes to the field, while the records stay owned by m_Records. Growing that vector
    // moves only the unique_ptrs, not the PPath objects, so the raw pointers in earlier lists stay
    // valid.
    std::unique_ptr<STLpIntVector> MakeRecords(int count)
    {
        auto list = std::make_unique<STLpIntVector>(count);
        for (int i = 0; i < count; ++i) {
            m_Records.push_back(std::make_unique<PPath>());
            list->Add(m_Records.back().get());
        }
        return list;
    }

    CCFont m_Font;
    std::vector<std::unique_ptr<PPath>> m_Records;
    std::vector<std::unique_ptr<PDynamic>> m_Fields;
};

void BM_UpdateJobFields(benchmark::State& state)
{
    // One job serves all iterations, so each pass goes on from the field state the last one left.
    Job job;
    for (auto _ : state)
        job.MarkOnce();
    // An item is one field with both of its updates; the 50 must match the loop in the
    // constructor.
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_UpdateJobFields)->Unit(benchmark::kMicrosecond);

}  // namespace

// The job the order benchmarks share: 2,000 text glyphs of a stroke font and
// 5 barcodes, with its parameter set and configuration, in one database.
#pragma once

#include "core/graphics/polygroups/CPolygroup.h"
#include "core/templatetext/CTemplate.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

#include <memory>
#include <string>

namespace qx::bench {

struct Job {
    CPerDatabase db;
    // Not owned here: the order is inserted into db, and nothing in this struct deletes it.
    COrder* order = nullptr;

    Job()
    {
        // The character code shifts the two middle points, so each letter has its own shape: 'A',
        // code 65, puts them at x = 195.
        qx::test::AddStrokeFont(db, qx::test::kTickMetrics, [](int code) {
            auto glyph = std::make_unique<CPolygroup>(nullptr, 1);
            glyph->BeginContour(0, 0, 4);
            glyph->AddPoint(code * 3, 100);
            glyph->AddPoint(code * 3, 700);
            glyph->AddPoint(500, 900);
            return glyph;
        });
        auto* set = new CParameterSet(&db);
        set->SetParameter(set->NewParameter(), 1);
        db.InsertEntry(set, "PSet", "PS");
        db.InsertEntry(new CProductConf(&db), "Product", "C");

        std::string text = "FONT(\"STAND-1L\") ";
        std::string line;
        // Repeats the alphabet up to 100 characters, ending in 'V' (99 % 26 = 21). The 20 rows
        // below, at 0, 2, up to 38, make the 2,000 glyphs.
        for (int i = 0; i < 100; ++i)
            line += static_cast<char>('A' + i % 26);
        for (int row = 0; row < 20; ++row)
            text += "ABS(0," + std::to_string(row * 2) + ") \"" + line + "\" ";
        // The 11 fixed digits and the code make the 12 data digits of an EAN-13; the thirteenth is
        // a check digit that follows from them.
        for (int code = 0; code < 5; ++code)
            text += "ABS(" + std::to_string(code * 40) + ",50) BC(EAN13,0.33,20,10,OFF,NONE,ON,1.5) \"59012341234" +
                    std::to_string(code) + "\" ";
        db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T");
        order = new COrder(&db);
        // The order refers to its parts by name, so these must match the names used in the
        // insertions above.
        order->SetTemplateName("T");
        order->SetParameterName("PS");
        order->SetConfigName("C");
        db.InsertEntry(order, "Order", "O");
    }
};

}  // namespace qx::bench

// A date field's preview: its expression (four identifier sets, the "Date" statement) built
// and drawn fitted into a 420 × 60 offscreen image, as the field dialogs do on every change
// and the time dialog every 500 ms.
#include <benchmark/benchmark.h>

#include <QImage>
#include <string>

#include "app/screen/TemplateDrawers.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"
#include "uikit/DeviceContext.h"

namespace {

void BM_DrawDateExpression(benchmark::State& state)
{
    CPerDatabase db;
    qx::test::AddTickFont(db);
    const std::string text =
        "Font(\"STAND-1L\",0)\n"
        "Setday(\"Eigener Tag:01:02:03:04:05:06:07:08:09:10:11:12:13:14:15:16:17:18:19:20:21:22:23:24:25:26:27:28:"
        "29:30:31:\")\n"
        "SetWday(\"Eigener Wochentag:Mo:Di:Mi:Do:Fr:Sa:So:\")\n"
        "Setmonth(\"Eigener Monat:JAN:FEB:MAR:APR:MAI:JUN:JUL:AUG:SEP:OKT:NOV:DEZ:\")\n"
        "Setyear(\"Eigenes Jahr:2000:2001:2002:2003:2004:2005:2006:2007:2008:2009:2010:2011:2012:\")\n"
        "Date(dd|.|mm|.|yyyy|xn|,offset=3w,daychange=6,\"Datum1\")";
    QImage image(420, 60, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        qx::ui::DeviceContext dc(image);
        DrawTemplateToWindowDC(dc, text, &db, nullptr, 0);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawDateExpression)->Unit(benchmark::kMicrosecond);

}  // namespace

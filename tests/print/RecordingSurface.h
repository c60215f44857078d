#pragma once

#include "shell/print/PrintSurface.h"

#include <QString>
#include <vector>

namespace quarnel::test {

// A drawing surface that keeps every call, with a font whose characters are all 40 dots wide and
// whose cell is 75 dots high: the line height is then 97, the gap "---" 120 and the rule pen 4.
class RecordingSurface final : public PrintSurface
{
public:
    static constexpr int GLYPH_WIDTH = 40;
    static constexpr int CELL = 75;

    struct Call
    {
        bool isLine = false;
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        QString text;
        PrintPen pen;
    };

    int TextWidth(const QString& text) const override { return GLYPH_WIDTH * static_cast<int>(text.size()); }
    int TextHeight(const QString&) const override { return CELL; }
    void DrawText(int x, int y, const QString& text) override { calls.push_back({false, x, y, x, y, text, {}}); }
    void DrawLine(int x1, int y1, int x2, int y2, const PrintPen& pen) override
    {
        calls.push_back({true, x1, y1, x2, y2, QString(), pen});
    }

    std::vector<Call> Texts() const
    {
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (!call.isLine) {
                found.push_back(call);
            }
        }
        return found;
    }
    // The text drawn with exactly this content; nullptr when there is none.
    const Call* Text(const QString& text) const
    {
        for (const Call& call : calls) {
            if (!call.isLine && call.text == text) {
                return &call;
            }
        }
        return nullptr;
    }
    std::vector<Call> LinesWithPen(const PrintPen& pen) const
    {
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (call.isLine && call.pen == pen) {
                found.push_back(call);
            }
        }
        return found;
    }

    std::vector<Call> calls;
};

} // namespace quarnel::test

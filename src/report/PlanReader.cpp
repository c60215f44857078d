#include "report/PlanReader.h"

#include "device/Cp1252.h"
#include "discovery/core/GatewayColumns.h"

#include <map>
#include <QStringDecoder>
#include <QStringList>

namespace quarnel {

namespace {

// Each field's column, in PlanField order.
constexpr std::array<int, PLAN_FIELD_COUNT> FIELD_COLUMNS = {
    COLUMN_DESCRIPTION, COLUMN_IP,     COLUMN_NETMASK,     COLUMN_GATEWAY, COLUMN_PORT,
    COLUMN_HOSTNAME,    COLUMN_DOMAIN, COLUMN_REG_ADDRESS, COLUMN_DHCP,    COLUMN_DNS,
};

struct CsvRecord
{
    int line = 0;
    QStringList cells;
    bool unterminated = false; // a quoted cell ran to the end of the file
};

QString DecodePlanText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

// The separator is the one of , ; and tab that the header line uses most, outside quotes.
QChar DetectSeparator(const QString& text)
{
    std::map<QChar, int> counts{{QLatin1Char(','), 0}, {QLatin1Char(';'), 0}, {QLatin1Char('\t'), 0}};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            break;
        } else if (!quoted && counts.contains(c)) {
            ++counts[c];
        }
    }
    QChar best = QLatin1Char(',');
    for (const QChar candidate : {QLatin1Char(';'), QLatin1Char('\t')}) {
        if (counts[candidate] > counts[best]) {
            best = candidate;
        }
    }
    return best;
}

// A quote opens a quoted cell only as the cell's first character; elsewhere it is text, as
// spreadsheets read it. A line break inside quotes belongs to the cell.
std::vector<CsvRecord> SplitRecords(const QString& text, QChar separator)
{
    std::vector<CsvRecord> records;
    CsvRecord record{1, {}, false};
    QString cell;
    bool cellStarted = false;
    bool inQuotes = false;
    int line = 1;
    const auto endCell = [&]() {
        record.cells << cell;
        cell.clear();
        cellStarted = false;
    };
    const auto endRecord = [&]() {
        endCell();
        records.push_back(std::move(record));
        record = CsvRecord{line, {}, false};
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (at + 1 < text.size() && text[at + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++at;
                } else {
                    inQuotes = false;
                }
            } else {
                line += c == QLatin1Char('\n') ? 1 : 0;
                cell += c;
            }
        } else if (c == QLatin1Char('"') && !cellStarted) {
            inQuotes = true;
            cellStarted = true;
        } else if (c == separator) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n')) {
                ++at;
            }
            ++line;
            endRecord();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (inQuotes) {
        record.unterminated = true;
    }
    if (inQuotes || cellStarted || !record.cells.isEmpty()) {
        endRecord();
    }
    return records;
}

// The exporter puts ' before a cell that starts like a formula (= + - @) so that a spreadsheet
// keeps it as text; the gateway's own text is without it.
PlanCell MakeCell(const QString& raw)
{
    PlanCell cell{raw, false};
    if (raw.size() >= 2 && raw.front() == QLatin1Char('\'') && QStringLiteral("=+-@").contains(raw[1])) {
        cell.text = raw.mid(1);
        cell.defused = true;
    }
    cell.text = cell.text.trimmed();
    return cell;
}

bool IsBlank(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

} // namespace

QString PlanFieldHeader(PlanField field)
{
    return ColumnHeader(FIELD_COLUMNS[static_cast<size_t>(field)]);
}

Plan ReadPlan(const QByteArray& bytes)
{
    Plan plan;
    const QString text = DecodePlanText(bytes);
    std::vector<CsvRecord> records = SplitRecords(text, DetectSeparator(text));
    if (records.empty() || IsBlank(records.front().cells)) {
        plan.error = QStringLiteral("planen har ingen overskriftslinje");
        return plan;
    }

    // Which column holds what, by header text in any order and any case.
    const QStringList headers = records.front().cells;
    const QString macHeader = GatewayColumnHeader(COLUMN_MAC);
    int macColumn = -1;
    std::array<int, PLAN_FIELD_COUNT> fieldColumn;
    fieldColumn.fill(-1);
    for (int column = 0; column < headers.size(); ++column) {
        const QString header = headers[column].trimmed();
        int* slot = nullptr;
        if (header.compare(macHeader, Qt::CaseInsensitive) == 0) {
            slot = &macColumn;
        }
        for (int field = 0; field < PLAN_FIELD_COUNT && slot == nullptr; ++field) {
            if (header.compare(PlanFieldHeader(static_cast<PlanField>(field)), Qt::CaseInsensitive) == 0) {
                slot = &fieldColumn[static_cast<size_t>(field)];
            }
        }
        if (slot == nullptr) {
            continue;
        }
        if (*slot >= 0) {
            plan.error = QStringLiteral("kolonnen '%1' står to gange i overskriften").arg(header);
            return plan;
        }
        *slot = column;
    }
    if (macColumn < 0) {
        plan.error = QStringLiteral("planen har ingen kolonne '%1'").arg(macHeader);
        return plan;
    }

    std::map<MacAddress, std::vector<size_t>> rowsOfGateway; // indices into plan.rows
    for (size_t at = 1; at < records.size(); ++at) {
        CsvRecord& record = records[at];
        if (IsBlank(record.cells)) {
            continue;
        }
        PlanRow row;
        row.line = record.line;
        row.macText = record.cells.value(macColumn).trimmed();
        plan.rows.push_back(row);
        PlanRow& added = plan.rows.back();
        if (record.unterminated) {
            added.error = QStringLiteral("et felt i anførselstegn slutter ikke");
            continue;
        }
        // Spreadsheets may add empty cells at the end of a row; anything more is a shifted row.
        if (!IsBlank(record.cells.mid(headers.size()))) {
            added.error = QStringLiteral("rækken har %1 felter, overskriften %2")
                              .arg(record.cells.size())
                              .arg(headers.size());
            continue;
        }
        added.mac = ParseMacTextStrict(added.macText.toStdString());
        if (!added.mac) {
            added.error = added.macText.isEmpty()
                              ? QStringLiteral("rækken har ingen MAC adresse")
                              : QStringLiteral("MAC adressen '%1' kan ikke læses").arg(added.macText);
            continue;
        }
        rowsOfGateway[*added.mac].push_back(plan.rows.size() - 1);
        for (size_t field = 0; field < added.cells.size(); ++field) {
            if (fieldColumn[field] < 0) {
                continue;
            }
            PlanCell cell = MakeCell(record.cells.value(fieldColumn[field]));
            if (!cell.text.isEmpty()) {
                added.cells[field] = std::move(cell);
            }
        }
    }
    // Two rows for one gateway: which of them is meant is anybody's guess, so neither runs. The
    // gateway's first row lists every line it stands in; the others point back to that one, so
    // a plan that repeats one gateway thousands of times does not repeat the list on every row.
    for (const auto& [mac, indices] : rowsOfGateway) {
        if (indices.size() < 2) {
            continue;
        }
        PlanRow& first = plan.rows[indices.front()];
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(indices.size()));
        for (const size_t index : indices) {
            lines << QString::number(plan.rows[index].line);
        }
        first.error = QStringLiteral("gatewayen står i flere linjer (%1)").arg(lines.join(QStringLiteral(", ")));
        for (size_t at = 1; at < indices.size(); ++at) {
            plan.rows[indices[at]].error = QStringLiteral("gatewayen står også i linje %1").arg(first.line);
        }
    }
    return plan;
}

} // namespace quarnel

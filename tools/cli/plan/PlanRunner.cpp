/*
 * Runs a read plan row by row against the searched gateways and turns the results into an exit
 * code and a text or JSON summary. SearchPlannedGateways gathers the gateways first. RunPlan then
 * passes each row through RunRow, which reaches the rest of the tool only through the PlanSeams
 * callbacks: find, validate and, unless the run is dry, apply. The exit code and formatting
 * functions only read the resulting PlanRowResult list.
 */
#include "PlanRunner.h"

#include "device/GatewayRecord.h"
#include "config/core/PlanDiff.h"
#include "report/ReportText.h"

#include <algorithm>
#include <array>
#include <map>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quarnel {

namespace {

// Stops at the first step that settles the row: a row error, no answer, diff errors, an empty
// change, failed checks, a dry run, and only then the send. Invalid messages get a "linje N:"
// prefix; the no-answer message does not.
PlanRowResult RunRow(const PlanRow& row, const PlanSeams& seams)
{
    PlanRowResult result;
    result.line = row.line;
    result.macText = row.macText;
    const auto invalid = [&](const QStringList& messages) {
        result.outcome = ConfigOutcome::Invalid;
        for (const QString& message : messages) {
            result.messages << QStringLiteral("linje %1: %2").arg(row.line).arg(message);
        }
        return result;
    };
    if (!row.error.isEmpty()) {
        return invalid({row.error});
    }
    const GatewayRecord* current = seams.find(*row.mac);
    if (current == nullptr) {
        result.outcome = ConfigOutcome::NoAnswer;
        result.messages << QStringLiteral("gatewayen svarede ikke på søgningen");
        return result;
    }
    // Replaces the plan's MAC text with the gateway's own, so the summary spells each gateway the
    // way the record does.
    result.macText = QString::fromStdString(current->GetMacText());
    PlanDiff diff = DiffPlanRow(row, *current);
    if (!diff.errors.isEmpty()) {
        return invalid(diff.errors);
    }
    result.change = diff.change;
    // A row that asks for nothing new is done without being checked or sent.
    if (diff.change.IsEmpty()) {
        result.outcome = ConfigOutcome::Done;
        result.messages << QStringLiteral("intet at ændre");
        return result;
    }
    if (const QStringList problems = seams.validate(*current, diff.change); !problems.isEmpty()) {
        return invalid(problems);
    }
    // Dry run: the checked change counts as done, which OutcomeWord shows as "klar".
    if (!seams.apply) {
        result.outcome = ConfigOutcome::Done;
        return result;
    }
    const ConfigResult applied = seams.apply(*current, diff.change);
    // Set for any outcome of apply, so a refused or unanswered send still counts as sent.
    result.sent = true;
    result.outcome = applied.outcome;
    result.messages << applied.messages;
    return result;
}

// Plan texts may hold anything a spreadsheet let through.
QString Printable(const QString& text)
{
    return QString::fromStdString(WithoutControlCharacters(text.toStdString()));
}

} // namespace

std::vector<std::unique_ptr<GatewayRecord>> SearchPlannedGateways(const Plan& plan, int retries,
                                                                  const PlanSearch& search)
{
    // Only rows without an error and with a MAC are searched for; the set also drops duplicates.
    std::set<MacAddress> missing;
    for (const PlanRow& row : plan.rows) {
        if (row.error.isEmpty() && row.mac) {
            missing.insert(*row.mac);
        }
    }
    std::map<MacAddress, std::unique_ptr<GatewayRecord>> found;
    // Round 0 always runs, even with nothing missing; further rounds run only while something is
    // missing, up to retries. With retries 2 that is at most three searches.
    for (int round = 0; round == 0 || (round <= retries && !missing.empty()); ++round) {
        for (std::unique_ptr<GatewayRecord>& record : search(missing, round)) {
            // The first record for a MAC wins; later answers from the same gateway are dropped.
            if (record && found.count(record->m_mac) == 0) {
                missing.erase(record->m_mac);
                // The key is copied out before the record is moved, so it does not depend on how
                // emplace orders its uses.
                const MacAddress mac = record->m_mac;
                found.emplace(mac, std::move(record));
            }
        }
    }
    std::vector<std::unique_ptr<GatewayRecord>> records;
    records.reserve(found.size());
    for (auto& entry : found) {
        records.push_back(std::move(entry.second));
    }
    return records;
}

std::vector<PlanRowResult> RunPlan(const Plan& plan, const PlanSeams& seams,
                                   const std::function<void(const PlanRowResult&)>& finished)
{
    std::vector<PlanRowResult> results;
    results.reserve(plan.rows.size());
    for (const PlanRow& row : plan.rows) {
        results.push_back(RunRow(row, seams));
        if (finished) {
            finished(results.back());
        }
    }
    return results;
}

int PlanExitCode(const std::vector<PlanRowResult>& results)
{
    const auto any = [&](ConfigOutcome outcome) {
        return std::any_of(results.begin(), results.end(),
                           [outcome](const PlanRowResult& result) { return result.outcome == outcome; });
    };
    // Checked by severity, not by numeric value: rows Done, Invalid and Refused give the Refused
    // code, because NoAnswer is absent and Refused is tried before Invalid.
    for (const ConfigOutcome worst : {ConfigOutcome::NoAnswer, ConfigOutcome::Refused, ConfigOutcome::Invalid}) {
        if (any(worst)) {
            return static_cast<int>(worst);
        }
    }
    return 0;
}

QString OutcomeWord(ConfigOutcome outcome, bool dryRun)
{
    return dryRun && outcome == ConfigOutcome::Done ? QStringLiteral("klar") : OutcomeText(outcome);
}

QString FormatPlanRow(const PlanRowResult& result, bool dryRun)
{
    QStringList details;
    if (const QString change = DescribeChange(result.change); !change.isEmpty()) {
        details << change;
    }
    // A row that got through needs no account of the lost replies on the way (JSON keeps it).
    if (!(result.sent && result.outcome == ConfigOutcome::Done)) {
        for (QString message : result.messages) {
            // Collapses a line break and the whitespace around it into one space, so "a \r\n  b"
            // becomes "a b".
            static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
            details << message.replace(lineBreaks, QStringLiteral(" "));
        }
    }
    // A row without a MAC text is named by its plan line, e.g. "(linje 7)".
    const QString mac = result.macText.isEmpty() ? QStringLiteral("(linje %1)").arg(result.line) : result.macText;
    // Negative widths left-align: the MAC is padded to 17 characters, the width of six
    // colon-separated hex pairs, and the outcome to 10. trimmed drops the padding when there are
    // no details.
    return Printable(QStringLiteral("%1  %2  %3")
                         .arg(mac, -17)
                         .arg(OutcomeWord(result.outcome, dryRun), -10)
                         .arg(details.join(QStringLiteral("; ")))
                         .trimmed()) +
           QLatin1Char('\n');
}

QString FormatPlanTotals(const std::vector<PlanRowResult>& results, bool dryRun)
{
    // Indexed by the outcome's value; the labels read slot 0 as done, 1 as refused, 2 as invalid
    // and 3 as no answer.
    std::array<int, 4> counts{};
    for (const PlanRowResult& result : results) {
        ++counts[static_cast<size_t>(result.outcome)];
    }
    return QStringLiteral("%1 %2, %3 afvist, %4 ugyldige, %5 uden svar\n")
        .arg(counts[0])
        .arg(OutcomeWord(ConfigOutcome::Done, dryRun))
        .arg(counts[1])
        .arg(counts[2])
        .arg(counts[3]);
}

QString FormatPlanJson(const std::vector<PlanRowResult>& results, bool dryRun)
{
    QJsonArray rows;
    std::array<int, 4> counts{};
    for (const PlanRowResult& result : results) {
        ++counts[static_cast<size_t>(result.outcome)];
        QJsonObject row{{"line", result.line},
                        {"mac", result.macText},
                        {"outcome", OutcomeKey(result.outcome)},
                        {"status", OutcomeWord(result.outcome, dryRun)},
                        {"sent", result.sent},
                        {"change", ChangeAsJson(result.change)},
                        {"messages", QJsonArray::fromStringList(result.messages)}};
        rows.append(row);
    }
    const QJsonObject root{{"dryRun", dryRun},
                           {"rows", rows},
                           {"done", counts[0]},
                           {"refused", counts[1]},
                           {"invalid", counts[2]},
                           {"noAnswer", counts[3]},
                           {"exitCode", PlanExitCode(results)}};
    // Compact output keeps the document on one line, ended by a newline; unlike the text form, it
    // keeps every row's messages.
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

} // namespace quarnel

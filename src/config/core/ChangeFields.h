#pragma once

#include "config/core/ParamsVer2Rules.h"
#include "config/core/V1DialogForms.h"
#include "config/core/GatewayChange.h"

#include <QJsonObject>
#include <QStringList>

namespace quarnel {

class GatewayRecord;
class GatewayRecordV2;

// How a check that names a field names it: as the option of `set`, or as the column of a plan.
enum class FieldNames
{
    Options,
    PlanColumns,
};

// Checks `change` against the gateway's current record as the dialogs do (the same problems);
// empty when it may be sent. A message about one field starts with that field's name as `names`
// says (`--port: ...`, `Port: ...`), where the dialog's own text names its label or nothing.
// Fields a v1 gateway does not have are refused here too.
QStringList ValidateChange(const GatewayRecord& current, const GatewayChange& change,
                           FieldNames names = FieldNames::Options);

// The one mapping from typed texts (UTF-8) to a dialog's fields, in the gateway's character set
// and untrimmed (the save's check trims): the change typed over the fields `shown`. The dialogs
// read their controls as a change of every field over nothing; the command line types a change
// over the fields as the gateway reports them.
ParamsVer2Fields ChangedV2Fields(const ParamsVer2Fields& shown, const GatewayChange& change);
V1ParameterFields ChangedV1Fields(const V1ParameterFields& shown, const GatewayChange& change);
// The same over the fields the dialogs fill from `current`.
ParamsVer2Fields V2FieldsWithChange(const GatewayRecordV2& current, const GatewayChange& change);
V1ParameterFields V1FieldsWithChange(const GatewayRecord& current, const GatewayChange& change);

// The fields where `now` (the record of a search after the change) does not show what was asked;
// empty when it shows all of it.
QStringList Mismatches(const GatewayRecord& now, const GatewayChange& change);


} // namespace quarnel

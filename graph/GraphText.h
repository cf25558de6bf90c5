#pragma once
// The texts of the graph: scale labels beside the axes and the cursor readouts under the graph.

#include "graph/GraphInfo.h"

#include <QString>

// A scale label of an item. Extended-mode log items follow their mode: Temp in degrees Celsius from
// 0.1 K, Dec as an integer, the hexadecimal modes as "0x%04X"; everything else "%.0f", Temp "%.1f".
QString FormatAxisValue(const CGraphInfo& info, double value, int item, bool extended);

// The value of the middle label: half-way up the range, rounded to a whole number in single
// precision (halves away from zero) after adding 0.1.
double MiddleAxisValue(const GraphRange& range);

// The middle label's text; "-0" reads "0".
QString MiddleAxisText(const CGraphInfo& info, const GraphRange& range, int item, bool extended);

// Cursor readouts: "<date> <time>" of the record ("yyyy/mm/dd hh:mm:ss"), a single blank without one.
QString CursorDateTimeText(const LOGDATA* record);
// "<name>\n<value> <unit>", or "<name>\nStandby" when the record has no value for the item.
QString CursorValueText(const CGraphInfo& info, const LOGDATA& record, int item, bool extended);

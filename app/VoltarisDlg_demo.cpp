// The demo modes' samples: each tick of timer 2 turns one demo sample into a record, exactly as a
// measurement block would be.

#include "app/VoltarisDlg.h"
#include "log/LogListModel.h"
#include "measure/MeasurementRecord.h"

#include <QLineEdit>

void CVoltarisDlg::AddDemoRecord() {
    const DemoSample sample = m_demo.ReadDemoSample();
    LOGDATA record = CDemoSource::RecordFromSample(sample);
    record.ListRow = m_pListModel->RowCount();
    StampRecord(record, CurrentLocalTime());
    AppendSample(record);
}

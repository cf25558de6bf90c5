#pragma once
// The simulated sub board instead of a real one (voltaris-cli --simulate, the Python module's
// SubBoard(simulate=...)), and the test-only options that steer it (documented in cli/README.md, left
// out of --help; the Python module takes them by the same names):
//   --simulate-interval=MS   time between the board's measurement blocks (default 300 ms)
//   --simulate-user-id=HEX   the user ID the IC's flash starts with
//   --simulate-initial=FILE  a 128-byte initial data file the IC's flash starts with
//   --simulate-fault=NAME[:N]  silent | silent-later | verify | i2c | i2c-recover | step-silent |
//                            comm-error[:N] | unplug[:N]
//   --simulate-record=FILE   at the end, every report the board received, one hexadecimal line each
//   --simulate-unanswered=REG[,REG...]  registers (hexadecimal) whose reads the board does not answer

#include "sim/SimSubBoard.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CSimulation {
public:
    // Nothing (and no error) without `model` (the model name; empty text for the default model).
    // `options` maps option names without "--simulate-" ("fault", "interval", ...) to their values;
    // `device`, the sub board asked for (empty: any).
    static std::unique_ptr<CSimulation> Create(const std::optional<QString>& model,
                                               const std::map<QString, QString>& options, const QString& device,
                                               QString* error);

    CSimSubBoard& Board() { return *m_board; }

    // Loads the flash contents and arms the faults that act from the start.
    bool Prepare(QString* error);
    // The moments the timed faults act on.
    void AfterDetection();
    void AfterMeasureStart();
    void AfterRecord(uint64_t records);
    void AfterFlashStart();
    // Writes --simulate-record (nothing without it).
    bool SaveRecord(QString* error) const;

private:
    enum class Fault { None, Silent, SilentLater, Verify, I2c, I2cRecover, StepSilent, CommError, Unplug };
    CSimulation() = default;

    std::unique_ptr<CSimSubBoard> m_board;
    Fault m_fault = Fault::None;
    uint64_t m_faultAfter = 0; // records before a timed fault acts; 0: at once
    QString m_initialPath;
    QString m_recordPath;
    std::vector<uint8_t> m_unanswered;
};

#pragma once
// The program's folders among the user's own, by the XDG base directory rules: a variable that is
// unset, empty or not an absolute path counts as unset, and its default under the home folder applies.

#include <QString>

// "$XDG_DATA_HOME/Voltaris", else "~/.local/share/Voltaris": data the user keeps (IC snapshots and
// the flash-write history).
QString UserDataFolder();
// "$XDG_STATE_HOME/Voltaris", else "~/.local/state/Voltaris": state that outlives a run (the recovery
// journal).
QString UserStateFolder();

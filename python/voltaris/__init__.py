"""Voltaris for Python: logs, their analysis and the sub board of the QX81x fuel-gauge evaluation tool.

The functions run on the same C++ core as the Voltaris window and voltaris-cli, so a log reads, writes
and analyses here exactly as it does there.

    >>> import voltaris
    >>> log = voltaris.read_log("discharge.txt")
    >>> log.records["rsoc"][:5]
"""

from ._voltaris import (
    EXTENDED_RECORD_DTYPE,
    RECORD_DTYPE,
    STANDBY,
    CommunicationError,
    Disconnected,
    Error,
    FlashWriteAborted,
    I2cError,
    Log,
    Measurement,
    NoAnswer,
    NotFound,
    SubBoard,
    VerifyError,
    accuracy,
    read_log,
    stats,
    write_log,
)

__all__ = [
    "EXTENDED_RECORD_DTYPE",
    "RECORD_DTYPE",
    "STANDBY",
    "CommunicationError",
    "Disconnected",
    "Error",
    "FlashWriteAborted",
    "I2cError",
    "Log",
    "Measurement",
    "NoAnswer",
    "NotFound",
    "SubBoard",
    "VerifyError",
    "accuracy",
    "read_log",
    "stats",
    "write_log",
]

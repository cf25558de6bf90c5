# Type stubs of the voltaris package (the extension module voltaris._voltaris and what it re-exports).

import os
import datetime
from typing import Any, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

RECORD_DTYPE: np.dtype[np.void]
EXTENDED_RECORD_DTYPE: np.dtype[np.void]
STANDBY: int

class Log:
    @property
    def records(self) -> npt.NDArray[np.void]: ...
    @property
    def extended(self) -> bool: ...
    @property
    def info(self) -> dict[str, Any]: ...
    @property
    def item_names(self) -> list[str]: ...
    def __len__(self) -> int: ...
    def to_pandas(self) -> Any: ...

def read_log(path: _Path, settings: _Path | None = None) -> Log: ...
def write_log(
    path: _Path,
    log_or_records: Log | npt.NDArray[np.void],
    extended: bool | None = None,
    settings: _Path | None = None,
) -> None: ...

_Time = Union[str, datetime.datetime, np.datetime64, None]

def stats(
    log: Log | npt.NDArray[np.void],
    start: _Time = None,
    end: _Time = None,
    rsense_mohm: float = 10.0,
    discharge_negative: bool = True,
) -> dict[str, Any]: ...

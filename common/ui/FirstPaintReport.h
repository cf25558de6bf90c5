#pragma once
// Start-up timing from outside the process. With VOLTARIS_REPORT_FIRST_PAINT set in the environment,
// the moment a window has finished its first paint is written to standard output as one line,
// "first-paint <CLOCK_MONOTONIC in nanoseconds>", so that whoever started the process can time
// start-up to the first picture on the same clock. Without the variable nothing is installed.

class QWidget;

void ReportFirstPaintIfAsked(QWidget* window);

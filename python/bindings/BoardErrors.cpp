/*
 * Creates one Python exception class for each failure status and raises the class that matches a
 * BoardOutcome. RegisterBoardErrors builds the classes in table order, makes the first one the
 * base of all the others, and stores each one in a process-wide map keyed by status.
 * RaiseBoardError and RaiseIfFailed look classes up in that map, so registration must run before
 * either of them can raise.
 */
#include "python/bindings/BoardErrors.h"

#include <map>

namespace {

// The exception classes, kept for the life of the process (the module holds them too).
std::map<int, PyObject*>& Classes() {
    // The pointers are stored here and never released, so each class stays alive for the whole
    // process whatever the module later does with its attribute.
    static std::map<int, PyObject*> classes;
    return classes;
}

} // namespace

void RegisterBoardErrors(py::module_& m) {
    const struct {
        int status;
        const char* name;
        const char* doc;
    } kinds[] = {
        {kExitFailed, "Error",
         "An operation on the sub board failed (a file, a refused write); the base of the module's exceptions."},
        {kExitNotFound, "NotFound", "\"Sub board was not found\"."},
        {kExitNoAnswer, "NoAnswer", "The sub board did not answer in time."},
        {kExitCommError, "CommunicationError", "\"Communication error\": the sub board reported a failed exchange."},
        {kExitDisconnected, "Disconnected",
         "The sub board went away (\"Disconnect the USB device\", \"USB communication error\")."},
        {kExitVerifyError, "VerifyError", "\"Verify error\": what was written to flash does not read back."},
        {kExitFlashAborted, "FlashWriteAborted", "\"Flash write aborted.\""},
        {kExitI2cError, "I2cError", "\"I2C communication error\" that the flash write did not recover from."},
    };
    // base stays null for the first entry only: "Error" (kExitFailed) derives from Exception, and
    // every later class derives from it. This makes the table's order matter.
    PyObject* base = nullptr;
    for (const auto& kind : kinds) {
        const std::string qualified = std::string("voltaris.") + kind.name;
        // The qualified name makes Python show the class as voltaris.NotFound and so on in
        // tracebacks.
        PyObject* cls = PyErr_NewExceptionWithDoc(qualified.c_str(), kind.doc, base ? base : PyExc_Exception, nullptr);
        if (!cls) {
            // The failed call has already set the Python error, and error_already_set carries it
            // out unchanged.
            throw py::error_already_set();
        }
        // status lets Python code read the failure status number off the class, for example 4 for
        // NoAnswer.
        py::handle(cls).attr("status") = kind.status;
        m.add_object(kind.name, py::handle(cls).inc_ref());
        Classes()[kind.status] = cls;
        if (!base) {
            base = cls;
        }
    }
}

void RaiseBoardError(int status, const QString& message) {
    const auto it = Classes().find(status);
    // A status with no class of its own falls back to Error. at() throws std::out_of_range when
    // registration has not run yet.
    PyObject* cls = it != Classes().end() ? it->second : Classes().at(kExitFailed);
    PyErr_SetString(cls, message.toStdString().c_str());
    throw py::error_already_set();
}

void RaiseIfFailed(const BoardOutcome& outcome) {
    if (outcome.Ok()) {
        return;
    }
    // An interruption that left a Python error pending, such as one raised by a signal handler,
    // re-raises that error. Any other interruption raises a plain KeyboardInterrupt.
    if (outcome.status == kExitInterrupted && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    if (outcome.status == kExitInterrupted) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    RaiseBoardError(outcome.status, outcome.message);
}

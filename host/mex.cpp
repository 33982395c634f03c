// libmex of the stand-in host: the error report.
#include "host.h"

namespace host {
CallError::CallError(const std::string& message) : std::runtime_error(message) {}
CallError::~CallError() = default;
}  // namespace host

// Ends the call by unwinding the gateway up to the host's call, which turns
// the message into the call's error.
extern "C" void mexErrMsgTxt(const char* message) { throw host::CallError(message); }

// The program's life from start-up to exit code: wxWidgets and the environment, the data-folder
// search, the framework callbacks, the control panel, the window and device, the main loop
// inside the one handler that reports a cDRR_Exception, and the tear-down.
#pragma once

#include "engine/cDRR_Exception.h"

// The process exit code after the error report has ended a run. The framework's own codes are
// 0 to 10 (FrameworkErrors.h); this one lies well apart from them.
constexpr int kExitErrorReported = 20;

// The entry point's whole work; returns the process exit code: the framework's, or
// kExitErrorReported when a cDRR_Exception ended the run.
int RunKestrelix();

// Finds the data folder upward from the executable's folder and sets the first data-set path
// ("skull" in that folder, or the bare stem without one). Needs the environment.
void SetUpDatasetPath();

// The nine framework callbacks, in the framework's order.
void RegisterCallbacks();

// The warning box "message <detail>" titled "Ombrelune - Kestrelix", then the log entry.
void ReportException(const cDRR_Exception& e);

void OnFrameMove(double time, float elapsedTime, void* userContext);

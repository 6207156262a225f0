#pragma once
// Waiting for work in another thread without freezing the windows: the
// program's thread keeps handling paint, timer and window-system events, but
// no user input reaches any window meanwhile and the window system's close
// requests are refused.
// Input the window system holds back is delivered once the wait is over.

class QThread;

// Returns when `thread` has finished. Outside the application's main thread
// (or without an application) this is a plain QThread::wait().
void WaitWithoutUserInput(QThread &thread);

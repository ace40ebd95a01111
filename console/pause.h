#pragma once
// The pause after each result: a fixed prompt, one reply line, and the reply run as a
// command line through the user's command interpreter when it is not blank.

namespace karventolumis {

// Ends the open output line, writes the prompt and reads one reply line: from a console
// directly, from a file or pipe through the input buffer. The reply ends at its first NUL,
// if any. A reply of two or more characters (trailing blanks and tabs removed, at most 128
// kept) runs as `$SHELL -c
// reply`, or `sh -c reply` found through PATH, and is waited for. The end of redirected
// input stops the run with F6501 (WRITE, CON).
void pause_for_user();

}  // namespace karventolumis

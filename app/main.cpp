// The calculator's entry: the start-up duties, then the dialogue, which never returns.
// Command-line arguments are accepted and ignored.

#include "app/start_up.h"
#include "dialogue/run_dialogue.h"

int main() {
    karventolumis::start_up_program();
    karventolumis::run_dialogue();
}

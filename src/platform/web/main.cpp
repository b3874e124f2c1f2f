// qolt in a browser page: one run of the game, then the page offers another.
#include <emscripten.h>

#include "console/console.h"
#include "platform/web/web_backend.h"
#include "ui/game.h"

// NOLINTNEXTLINE: a JavaScript body
// clang-format off
EM_JS(void, qolt_page_game_over, (), {
    if (Module.qoltGameOver) Module.qoltGameOver();
});
// clang-format on

int main() {
    {
        qolt::WebBackend page;
        try {
            qolt::Console console(page);
            qolt::Game game(console);
            game.run_game();
        } catch (const qolt::ProgramExit&) {
            // The last screen stays where it is, as in a terminal.
        }
    }
    qolt_page_game_over();
    return 0;
}

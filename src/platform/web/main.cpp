// qolt in a browser page: a run of the game, then another each time the page asks.
#include <emscripten.h>

#include "platform/web/web_backend.h"
#include "ui/run_once.h"

// Tells the page the game is over and sleeps until it calls Module.qoltNewGame:
// the next game runs in the same module, which is not loaded again.
// NOLINTNEXTLINE: a JavaScript body
// clang-format off
EM_ASYNC_JS(void, qolt_page_game_over, (), {
    await new Promise(function(resolve) {
        Module.qoltNewGame = function() {
            Module.qoltNewGame = null;
            resolve();
        };
        if (Module.qoltGameOver) Module.qoltGameOver();
    });
});
// clang-format on

int main() {
    for (;;) {
        {
            qolt::WebBackend page;
            // Every ending leaves the last screen where it is, as in a terminal.
            qolt::run_once(page);
        }
        qolt_page_game_over();
    }
}

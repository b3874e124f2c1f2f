#include "ui/run_once.h"

#include "ui/game.h"

namespace qolt {

Ending run_once(Backend& backend) {
    Console console(backend);
    Game game(console);
    const Ending ending = game.run_game();
    console.status().phase = GameStatus::Phase::ENDED;
    console.status().ending = ending;
    // The last screen shows, or an exit signal ends it here instead. Once the backend has
    // ended the run, what it shows is its own business and its ending is the run's.
    return console.finish().value_or(ending);
}

}  // namespace qolt

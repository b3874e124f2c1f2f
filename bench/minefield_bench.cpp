// Laying the mines and counting neighbours, on the presets and on the densest board the
// menu accepts (1584 mines on 69 x 23, three cells free).
#include <benchmark/benchmark.h>

#include "testing/bench_support.h"

namespace qolt::bench {
namespace {

Board board_of(const benchmark::State& state) {
    return Board{static_cast<float>(state.range(0)), static_cast<float>(state.range(1)),
                 static_cast<std::int16_t>(state.range(2))};
}

void boards(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "mines"});
    b->Args({10, 10, 25});
    b->Args({15, 15, 40});
    b->Args({20, 20, 50});
    b->Args({69, 23, 1584});
}

// place_mines needs an empty grid: each pass copies one in, which reuses the grid's storage
// (a few kilobytes at most, a small part of the time even for the smallest board).
void place_mines(benchmark::State& state) {
    Rig rig(board_of(state));
    const MineGrid empty = MineGrid(rig.game.mine_grid.last_x(), rig.game.mine_grid.last_y(), 0);
    for (auto _ : state) {
        rig.game.mine_grid = empty;
        place_mines(rig.game.state, rig.game.random, rig.game.mine_grid);
        benchmark::DoNotOptimize(rig.game.mine_grid(1, 1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(2));
}
BENCHMARK(place_mines)->Apply(boards);

// The counts overwrite only mine-free cells, so counting the same layout again is the same work.
void count_neighbours(benchmark::State& state) {
    Rig rig(board_of(state));
    for (auto _ : state) {
        count_neighbours(rig.game.state, rig.game.mine_grid);
        benchmark::DoNotOptimize(rig.game.mine_grid(1, 1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(count_neighbours)->Apply(boards);

void place_mines_and_count_neighbours(benchmark::State& state) {
    Rig rig(board_of(state));
    const MineGrid empty = MineGrid(rig.game.mine_grid.last_x(), rig.game.mine_grid.last_y(), 0);
    for (auto _ : state) {
        rig.game.mine_grid = empty;
        place_mines(rig.game.state, rig.game.random, rig.game.mine_grid);
        count_neighbours(rig.game.state, rig.game.mine_grid);
        benchmark::DoNotOptimize(rig.game.mine_grid(1, 1));
    }
}
BENCHMARK(place_mines_and_count_neighbours)->Apply(boards);

// End to end, as the game calls it once per run: both grids made, covered, mined and counted.
void generate_minefield(benchmark::State& state) {
    Rig rig(board_of(state));
    for (auto _ : state) {
        rig.game.generate_minefield();
        benchmark::DoNotOptimize(rig.game.mine_grid(1, 1));
    }
}
BENCHMARK(generate_minefield)->Apply(boards);

}  // namespace
}  // namespace qolt::bench

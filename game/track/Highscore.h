#pragma once
// One entry of the web high-score board.
#include <string>

struct Highscore {
    std::string username;
    float score = 0;

    Highscore() = default;
    Highscore(std::string name, float value) : username(std::move(name)), score(value) {}
};

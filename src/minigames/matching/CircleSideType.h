#pragma once
// Whether a circle of the matching game is a start circle (the line begins there) or an end one.
enum class CircleSideType {
    Start = 0,
    End = 1,
};

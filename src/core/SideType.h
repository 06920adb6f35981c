#pragma once

// The answer side. Side tests only ask whether a side is Left, so Middle acts as the right side.
enum class SideType { Left = 0, Right = 1, Middle = 2 };

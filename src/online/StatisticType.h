#pragma once

// Where the shown shares come from.
enum class StatisticType { fromVeskoDB = 0, fake = 1 };

#pragma once

#include "FeedResults.h"

// The caption bar's two links, fetched once at start-up from the community host. The button
// feed also says whether the update check may run. Failures leave the results empty and off.
void FetchButtonFeed(FeedResults& results);
void FetchTipsFeed(FeedResults& results);

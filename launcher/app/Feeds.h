#pragma once

#include "FeedImages.h"
#include "FeedResults.h"

// The caption bar's two links, fetched once at start-up from the community host. The button
// feed also says whether the update check may run. Failures leave the results empty and off.
// Each link's image is kept as StoredFeedImage keeps it, `decodes` judging what arrives.
void FetchButtonFeed(FeedResults& results, const DecodesAsImage& decodes);
void FetchTipsFeed(FeedResults& results, const DecodesAsImage& decodes);

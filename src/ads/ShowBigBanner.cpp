// ShowBigBanner: the big banner follows this object's activation.
#include "ads/ShowBigBanner.h"

#include "ads/AdmobAds.h"

using namespace kx;

// Shows the big banner on activation and hides it on deactivation through AdmobAds::instance,
// doing nothing while no such service exists.
void ShowBigBanner::OnEnable() {
    if (AdmobAds::instance) AdmobAds::instance->ShowBigBanner_1();
}

void ShowBigBanner::OnDisable() {
    if (AdmobAds::instance) AdmobAds::instance->HideBigBanner_1();
}

void ShowBigBanner::Reflect(TypeBuilder<ShowBigBanner>&) {}
KX_REGISTER(ShowBigBanner, kx::Behaviour)

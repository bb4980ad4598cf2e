// callingAdsFun: interstitial request on activation, show attempt on deactivation.
#include "ads/callingAdsFun.h"

#include "ads/AdCalls.h"

using namespace kx;

void callingAdsFun::OnEnable() {
    if (AdCalls::instance) AdCalls::instance->RequestAdmobInterstitial();
}

void callingAdsFun::OnDisable() {
    if (AdCalls::instance) AdCalls::instance->Admob_Vexa();
}

void callingAdsFun::Reflect(TypeBuilder<callingAdsFun>&) {}
KX_REGISTER(callingAdsFun, kx::Behaviour)

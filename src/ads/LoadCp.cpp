// LoadCp: shows one cross-promotion entry and opens its link.
#include "ads/LoadCp.h"

#include <cctype>
#include <string>

#include "ads/WebRequest.h"
#include "platform/core/Log.h"
#include "platform/system/System.h"

using namespace kx;

namespace {
// A link comes from the network (the body of a promotion's text file): only web addresses the
// system's opener can take safely are handed to it.
bool IsWebLink(const std::string& link) { return Application::IsOpenableUrl(link); }
}  // namespace

Links* LoadCp::Entry() const {
    if (!cpManager::instance || CpID < 0) return nullptr;
    auto& links = cpManager::instance->_links;
    return static_cast<size_t>(CpID) < links.size() ? &links[static_cast<size_t>(CpID)] : nullptr;
}

void LoadCp::Start() {
    if (YourRawImage) YourRawImage->SetEnabled(false);  // nothing is drawn until the picture is there
    Links* e = Entry();
    if (!e) return;
    const bool needsLink = !e->Link.has_value();
    if (e->CpTexture)
        ShowPicture(*e);
    else
        StartCoroutine(GetTextureOnline());
    if (needsLink) StartCoroutine(GetTextOnline());
}

Co LoadCp::GetTextureOnline() {
    auto request = WebRequest::GetPicture(Entry()->ImageUrl);
    co_await wait_for(request);
    auto tex = request->texture();
    Links* e = Entry();
    if (!tex || !e) co_return;
    e->CpTexture = std::move(tex);  // other panels and later scenes reuse it
    ShowPicture(*e);
}

Co LoadCp::GetTextOnline() {
    auto request = WebRequest::GetText(Entry()->TextUrl);
    co_await wait_for(request);
    Links* e = Entry();
    if (!request->usable() || !e) co_return;
    Log::line(request->result.body);
    e->Link = request->result.body;
}

void LoadCp::ShowPicture(const Links& e) {
    if (!YourRawImage) return;
    YourRawImage->texture = e.CpTexture;
    YourRawImage->SetEnabled(true);
    SceneObject* obj = YourRawImage->gameObject();
    if (auto* button = obj->GetComponent<Button>()) button->interactable = true;
    if (!obj->children().empty()) obj->children().front()->SetActive(true);
}

void LoadCp::OpenLink() {
    Links* e = Entry();
    const std::string link = e && e->Link ? *e->Link : std::string();
    Log::line("link is " + link);
    if (IsWebLink(link)) Application::OpenURL(link);
}

void LoadCp::Reflect(TypeBuilder<LoadCp>& t) {
    t.field("CpID", &LoadCp::CpID)
        .field("YourRawImage", &LoadCp::YourRawImage)
        .method("OpenLink", &LoadCp::OpenLink);
}
KX_REGISTER(LoadCp, kx::Behaviour)

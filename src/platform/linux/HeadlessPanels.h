// App panels with nothing on screen: each keeps its frame and visibility so the controller runs
// unchanged where no widget toolkit is up (the engine's tests on the real desktop). The tray
// program hands LinuxDesktop its Qt panel host instead. Main thread only.
#pragma once

#include <map>

#include "platform/ports/PanelHostPort.h"

namespace qb::linux_desktop {

class HeadlessPanels : public port::PanelHostPort {
public:
    void setWillClose(std::function<void(port::PanelHandle)> handler) override { willClose_ = std::move(handler); }
    port::PanelHandle create(const port::PanelSpec& spec) override;
    std::optional<port::Rect> frame(port::PanelHandle panel) override;
    void setFrame(port::PanelHandle panel, const port::Rect& frame) override;
    void setMinimumContentSize(port::PanelHandle, port::Size) override {}
    void makeKeyAndOrderFront(port::PanelHandle panel) override { show(panel); }
    void orderFrontRegardless(port::PanelHandle panel) override { show(panel); }
    void close(port::PanelHandle panel) override;
    void closeMenus() override {}
    std::optional<port::PanelHandle> keyPanel() const override { return std::nullopt; }

private:
    struct Panel {
        port::Rect frame;
        bool visible = false;
    };
    void show(port::PanelHandle panel);

    std::map<port::PanelHandle, Panel> panels_;
    std::function<void(port::PanelHandle)> willClose_;
    port::PanelHandle next_ = 1;
};

}  // namespace qb::linux_desktop

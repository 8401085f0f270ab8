// The menu served as com.canonical.dbusmenu: a root whose children are the rows, dividers and
// banner of menuEntries, laid out again when they change. Ids are never reused, so a click a host
// sends for a layout it showed before a change finds nothing rather than another row.
#include "ui/menu/PublishedMenu.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>

#include <array>
#include <map>
#include <mutex>
#include <utility>

#include "app/AppModel.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"

// An item of the layout GetLayout answers with: (ia{sv}av), its children each in a variant.
struct QbMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<QbMenuLayout> children;
};
// An item's properties as GetGroupProperties answers: (ia{sv}).
struct QbMenuProperties {
    int id = 0;
    QVariantMap properties;
};
// Lets a QVariant carry the two types; registerTypes() adds how they are written to and read from
// the bus.
Q_DECLARE_METATYPE(QbMenuLayout)
Q_DECLARE_METATYPE(QbMenuProperties)

QDBusArgument& operator<<(QDBusArgument& out, const QbMenuLayout& item) {
    out.beginStructure();
    out << item.id << item.properties;
    // Each child is boxed in a variant because a D-Bus signature cannot refer to itself. The
    // element type is named up front, so an item without children still sends an empty array of
    // the right type.
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QbMenuLayout& child : item.children) out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType() needs both directions, so the type has a reader beside its writer.
const QDBusArgument& operator>>(const QDBusArgument& in, QbMenuLayout& item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    in.beginArray();
    // The target may have been used before; without this its old children would stay in front of
    // the new ones.
    item.children.clear();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        // The variant holds the child still in its marshalled form; the cast runs this same
        // operator on it, one level further down.
        item.children.push_back(qdbus_cast<QbMenuLayout>(child.variant()));
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const QbMenuProperties& item) {
    out.beginStructure();
    // The order is that of the signature, id first and then the map, and the reader below has to
    // match it.
    out << item.id << item.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, QbMenuProperties& item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    in.endStructure();
    return in;
}

namespace qb::ui {

namespace {

constexpr const char* menuInterface = "com.canonical.dbusmenu";

// Runs once per process however many menus are made, and ahead of the first reply. The two lists
// are registered on their own because each D-Bus type needs its own signature; the list of string
// lists is the type of the shortcut property.
void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<QbMenuLayout>();
        qDBusRegisterMetaType<QbMenuProperties>();
        qDBusRegisterMetaType<QList<QbMenuProperties>>();
        qDBusRegisterMetaType<QList<QStringList>>();
    });
}

// The X keysym names of the named keys whose name is not their own keysym's.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> keysyms = {{
    {"return", "Return"},       {"escape", "Escape"},       {"tab", "Tab"},        {"left", "Left"},
    {"right", "Right"},         {"up", "Up"},               {"down", "Down"},      {"delete", "BackSpace"},
    {"forwarddelete", "Delete"}, {"home", "Home"},          {"end", "End"},        {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},  {"caps", "Caps_Lock"},      {"quote", "apostrophe"}, {"leftbracket", "bracketleft"},
    {"rightbracket", "bracketright"}, {"space", "space"},  {"grave", "grave"},
}};

// Tries a character key first, then the table, then the function keys, and otherwise hands the
// name back as it is: "pageup" becomes "Page_Up", "delete" becomes "BackSpace" and "f5" becomes
// "F5".
std::string keysymName(const HotkeyKey& key) {
    if (key.isCharacter()) return key.value;
    for (const auto& [name, keysym] : keysyms) {
        if (name == key.value) return std::string(keysym);
    }
    // "f5" is F5; comma, period, slash, semicolon, backslash, minus and equal are their own.
    if (key.value.size() >= 2 && key.value[0] == 'f' && key.value[1] >= '0' && key.value[1] <= '9') {
        // The digit test above keeps other names that begin with an f from being capitalised here.
        return "F" + key.value.substr(1);
    }
    return key.value;
}

// A label as dbusmenu reads it: an underscore marks the next letter as the mnemonic.
QString label(const std::string& text) {
    // "a_b" is sent as "a__b", which the host shows with a single underscore.
    return QString::fromStdString(text).replace(QLatin1Char('_'), QStringLiteral("__"));
}

}  // namespace

// The menu's state and its face on the bus.
class PublishedMenu::Served : public QDBusVirtualObject {
public:
    Served(AppModel& model, MenuActions actions) : model_(model), actions_(std::move(actions)) {
        registerTypes();
        // Listing before subscribing means that there is a layout with ids, at revision 1, before
        // any host can ask.
        relist();
        // The controller publishes often (every census); the host is told of a new layout only
        // when the rows changed. Never inside a row's own action: the row goes with the change.
        QPointer<QObject> alive(this);
        listener_ = model_.subscribe([this, alive] {
            // A burst of publishes leads to a single relist, as the flag stays set until the
            // queued call has begun.
            if (!alive || relistQueued_) return;
            relistQueued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the work, so that a publish arriving during relist() queues
                    // another pass instead of being lost.
                    relistQueued_ = false;
                    if (relist()) announce();
                },
                Qt::QueuedConnection);
        });
    }
    ~Served() override {
        // The model still has to be alive here, since it holds the listener until this call.
        model_.unsubscribe(listener_);
        if (served_) bus_.unregisterObject(QString::fromLatin1(objectPath));
    }

    bool serve(QDBusConnection bus) {
        // A second call keeps the first registration, even when it names another bus.
        if (served_) return true;
        bus_ = bus;
        // A failed attempt leaves served_ false, so a later call can try again.
        served_ = bus_.isConnected() && bus_.registerVirtualObject(QString::fromLatin1(objectPath), this);
        return served_;
    }

    std::vector<Item> items() const {
        std::vector<Item> out;
        for (const Listed& listed : listed_) out.push_back(listed.item);
        return out;
    }
    std::uint32_t revision() const { return revision_; }

    void click(int id) {
        for (const Listed& listed : listed_) {
            // Separators and the banner's line are passed over like an unknown id: only a row can
            // act.
            if (listed.item.id != id || listed.item.kind != Item::Kind::row) continue;
            // A copy: the row may be listed anew while it acts.
            const std::function<void()> act = listed.action;
            if (act) act();
            return;
        }
    }

    // Qt generates no description for a virtual object, so this text is kept by hand and has to
    // agree with the names and types that handleMessage() answers with.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"com.canonical.dbusmenu\">"
            "<property name=\"Version\" type=\"u\" access=\"read\"/>"
            "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
            "<method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"as\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
            "<arg type=\"(ia{sv}av)\" direction=\"out\"/></method>"
            "<method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
            "<arg type=\"a(ia{sv})\" direction=\"out\"/></method>"
            "<method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"v\" direction=\"out\"/></method>"
            "<method name=\"Event\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"v\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/></method>"
            "<method name=\"EventGroup\"><arg type=\"a(isvu)\" direction=\"in\"/><arg type=\"ai\" direction=\"out\"/></method>"
            "<method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/><arg type=\"b\" direction=\"out\"/></method>"
            "<method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/><arg type=\"ai\" direction=\"out\"/>"
            "<arg type=\"ai\" direction=\"out\"/></method>"
            "<signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\"/><arg type=\"a(ias)\"/></signal>"
            "<signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>"
            "<signal name=\"ItemActivationRequested\"><arg type=\"i\"/><arg type=\"u\"/></signal>"
            "</interface>");
    }

    // Answers a call and returns true, or returns false so that QtDBus sends the error for an
    // unknown method. Each branch checks the number of arguments before it indexes them. Nothing
    // here runs a row's action directly: clicks are queued by clicked().
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        const auto reply = [&](const QList<QVariant>& values) {
            // Returns true so that a branch can answer and finish in one statement.
            connection.send(message.createReply(values));
            return true;
        };
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (member == QLatin1String("GetAll")) return reply({QVariant::fromValue(menuProperties())});
            if (member == QLatin1String("Get") && args.size() == 2) {
                const QVariantMap all = menuProperties();
                const auto found = all.find(args[1].toString());
                // Both the property's name and the interface asked for have to match; either one
                // wrong gives the same error.
                if (found == all.end() || args[0].toString() != QLatin1String(menuInterface)) {
                    connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property")));
                    return true;
                }
                // Get is declared to return a variant, so the value is wrapped; bare, it would go
                // out under its own type.
                return reply({QVariant::fromValue(QDBusVariant(*found))});
            }
            // Whatever else comes in on the properties interface ends here, Set among it.
            connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("Read-only")));
            return true;
        }
        if (member == QLatin1String("GetLayout") && args.size() == 3) {
            const int parent = args[0].toInt();
            const int depth = args[1].toInt();
            const QStringList names = qdbus_cast<QStringList>(args[2]);
            // The revision goes first and is the number LayoutUpdated carries, so a host can tell
            // which layout it has received.
            return reply({QVariant::fromValue(static_cast<uint>(revision_)), QVariant::fromValue(layout(parent, depth, names))});
        }
        if (member == QLatin1String("GetGroupProperties") && args.size() == 2) {
            const QList<int> ids = qdbus_cast<QList<int>>(args[0]);
            const QStringList names = qdbus_cast<QStringList>(args[1]);
            QList<QbMenuProperties> out;
            for (const Listed& listed : listed_) {
                // An empty id list asks for all items; an id that is not listed is left out of the
                // answer without an error.
                if (ids.isEmpty() || ids.contains(listed.item.id)) out.push_back({listed.item.id, properties(listed.item, names)});
            }
            // The root is not in listed_, so it is added on its own, in front of its children.
            if (ids.isEmpty() || ids.contains(0)) out.push_front({0, rootProperties(names)});
            return reply({QVariant::fromValue(out)});
        }
        if (member == QLatin1String("GetProperty") && args.size() == 2) {
            const int id = args[0].toInt();
            // A list of one name lets the same filter serve a single property, which is then read
            // back under that name.
            const QStringList names{args[1].toString()};
            QVariantMap found = id == 0 ? rootProperties(names) : QVariantMap();
            for (const Listed& listed : listed_) {
                if (listed.item.id == id) found = properties(listed.item, names);
            }
            return reply({QVariant::fromValue(QDBusVariant(found.value(names.front())))});
        }
        if (member == QLatin1String("Event") && args.size() == 4) {
            clicked(args[0].toInt(), args[1].toString());
            return reply({});
        }
        if (member == QLatin1String("EventGroup") && args.size() == 1) {
            QList<int> unknown;
            // Qt has no registered type for a(isvu), so the array arrives marshalled and is read
            // by hand. The const matters: on a non-const QDBusArgument, beginStructure() would
            // pick the overload that writes.
            const QDBusArgument events = args[0].value<QDBusArgument>();
            events.beginArray();
            while (!events.atEnd()) {
                int id = 0;
                QString event;
                QDBusVariant data;
                uint time = 0;
                events.beginStructure();
                // All four fields are read in signature order, though only the id and the event
                // are used, since the reader has to get past the others.
                events >> id >> event >> data >> time;
                events.endStructure();
                if (!known(id)) unknown.push_back(id);
                // An unknown id may be passed on as well: click() finds no row for it.
                clicked(id, event);
            }
            events.endArray();
            return reply({QVariant::fromValue(unknown)});
        }
        // False tells the host that it need not fetch the layout again before showing it; changes
        // are announced by LayoutUpdated instead.
        if (member == QLatin1String("AboutToShow") && args.size() == 1) return reply({QVariant(false)});
        if (member == QLatin1String("AboutToShowGroup") && args.size() == 1) {
            QList<int> unknown;
            for (int id : qdbus_cast<QList<int>>(args[0])) {
                if (!known(id)) unknown.push_back(id);
            }
            // The first list, items that need an update, is empty for the same reason as in
            // AboutToShow; the second names the ids not listed.
            return reply({QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)});
        }
        // A known method called with the wrong number of arguments gets here too.
        return false;
    }

private:
    // The action is kept apart from the item because a std::function cannot be compared, while
    // relist() has to compare what is shown.
    struct Listed {
        Item item;
        std::function<void()> action;
    };

    // Lists the controller's entries again; true when what the host shows changed.
    bool relist() {
        AppModel* model = &model_;
        // The host closes its own menu on a choice; a styled popup still open closes with it.
        std::vector<MenuEntry> entries = menuEntries(model_, [model] { model->closeMenu(); }, actions_.quit);
        std::vector<Listed> listed;
        for (MenuEntry& entry : entries) {
            Listed l;
            switch (entry.kind) {
                case MenuEntry::Kind::divider: l.item.kind = Item::Kind::separator; break;
                case MenuEntry::Kind::banner: l.item.kind = Item::Kind::line; break;
                case MenuEntry::Kind::row: l.item.kind = Item::Kind::row; break;
            }
            // A divider keeps an empty label.
            if (entry.kind != MenuEntry::Kind::divider) l.item.label = label(entry.title).toStdString();
            // The result may still be empty for a chord the host cannot be told of; properties()
            // then sends no shortcut.
            if (entry.chord && entry.heldNote.empty()) l.item.shortcut = shortcut(*entry.chord);
            l.action = std::move(entry.action);
            listed.push_back(std::move(l));
        }
        // The new items have no ids yet, so ids are zeroed on both sides; otherwise no two lists
        // would ever be equal.
        const auto shown = [](const std::vector<Listed>& list) {
            std::vector<Item> out;
            for (const Listed& l : list) {
                Item item = l.item;
                item.id = 0;
                out.push_back(std::move(item));
            }
            return out;
        };
        // Only kinds, labels and shortcuts count as a change. An app whose bundle changed under
        // the same title keeps its id and still gets its new action from the loop below.
        if (!listed_.empty() && shown(listed) == shown(listed_)) {
            // The same rows: the actions are taken anew, the ids the host knows stay.
            for (std::size_t i = 0; i < listed.size(); ++i) listed_[i].action = std::move(listed[i].action);
            return false;
        }
        // All items get fresh ids, even those that did not change. Without apps or a banner the
        // first layout has 7 entries, ids 1 to 7; adding one app gives 8 entries with ids 8 to 15
        // and moves the revision from 1 to 2.
        for (Listed& l : listed) l.item.id = nextId_++;
        listed_ = std::move(listed);
        ++revision_;
        return true;
    }

    void announce() {
        // Before serve() has succeeded there is no bus to send on; a host that comes later reads
        // the current layout with GetLayout.
        if (!served_) return;
        QDBusMessage signal =
            QDBusMessage::createSignal(QString::fromLatin1(objectPath), QString::fromLatin1(menuInterface), QStringLiteral("LayoutUpdated"));
        // The 0 is the root's id: the whole menu is to be fetched again, not one branch.
        signal << static_cast<uint>(revision_) << 0;
        bus_.send(signal);
    }

    bool known(int id) const {
        // The root is a valid id for a host although listed_ does not hold it.
        if (id == 0) return true;
        for (const Listed& listed : listed_) {
            if (listed.item.id == id) return true;
        }
        return false;
    }

    // A host's click is acted on once its call is answered: the row may go with what it does.
    void clicked(int id, const QString& event) {
        // Hosts also report events such as hovering, which change nothing here.
        if (event != QLatin1String("clicked")) return;
        // By the time this runs a relist may have replaced the id, and click() then does nothing.
        // Qt drops the call if this object goes first.
        QMetaObject::invokeMethod(this, [this, id] { click(id); }, Qt::QueuedConnection);
    }

    static QVariantMap menuProperties() {
        // The u suffix matters: the property is declared as unsigned, and a plain 3 would be sent
        // as a signed integer.
        return {{QStringLiteral("Version"), QVariant::fromValue(3u)},
                {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                {QStringLiteral("Status"), QStringLiteral("normal")},
                {QStringLiteral("IconThemePath"), QStringList()}};
    }

    // No names means all properties; a name the item does not have is skipped.
    static QVariantMap filtered(QVariantMap all, const QStringList& names) {
        if (names.isEmpty()) return all;
        QVariantMap out;
        for (const QString& name : names) {
            if (all.contains(name)) out.insert(name, all.value(name));
        }
        return out;
    }

    static QVariantMap rootProperties(const QStringList& names) {
        // Tells the host that the root has children to show.
        return filtered({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
    }

    static QVariantMap properties(const Item& item, const QStringList& names) {
        QVariantMap all;
        if (item.kind == Item::Kind::separator) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
            // A separator carries its type alone, with no label or enabled state.
            return filtered(all, names);
        }
        all.insert(QStringLiteral("label"), QString::fromStdString(item.label));
        // This is what keeps the banner's line from being chosen in the host's menu.
        all.insert(QStringLiteral("enabled"), item.kind == Item::Kind::row);
        if (!item.shortcut.empty()) {
            QStringList keys;
            for (const std::string& key : item.shortcut) keys.push_back(QString::fromStdString(key));
            // The property is a list of key presses, each a list of words. A chord is a single
            // press, so the outer list has one element, such as [["Control", "n"]].
            all.insert(QStringLiteral("shortcut"), QVariant::fromValue(QList<QStringList>{keys}));
        }
        return filtered(all, names);
    }

    // The menu is one level deep, so a listed item answers as itself without children, and any
    // other id answers with the root.
    QbMenuLayout layout(int parent, int depth, const QStringList& names) const {
        for (const Listed& listed : listed_) {
            if (listed.item.id == parent) return {parent, properties(listed.item, names), {}};
        }
        QbMenuLayout root{0, rootProperties(names), {}};
        // Depth 0 asks for the root alone; any other value, including -1 for no limit, gives the
        // full list.
        if (depth != 0) {
            for (const Listed& listed : listed_) root.children.push_back({listed.item.id, properties(listed.item, names), {}});
        }
        return root;
    }

    AppModel& model_;
    MenuActions actions_;
    // QDBusConnection has no default constructor, so it starts from a name and serve() puts the
    // real connection in. It is used for sending or unregistering only once served_ is true.
    QDBusConnection bus_{QString()};
    bool served_ = false;
    std::vector<Listed> listed_;
    std::uint32_t revision_ = 0;
    // Starts at 1 because 0 is the root, and only ever grows.
    int nextId_ = 1;
    bool relistQueued_ = false;
    std::uint64_t listener_ = 0;
};

PublishedMenu::PublishedMenu(AppModel& model, MenuActions actions)
    : served_(std::make_unique<Served>(model, std::move(actions))) {}

// Defined here, where Served is complete, because the unique_ptr has to delete it.
PublishedMenu::~PublishedMenu() = default;

bool PublishedMenu::serve(QDBusConnection bus) { return served_->serve(std::move(bus)); }

std::vector<PublishedMenu::Item> PublishedMenu::items() const { return served_->items(); }

std::uint32_t PublishedMenu::revision() const { return served_->revision(); }

// Acts before it returns, unlike a click from the bus, which waits for the event loop.
void PublishedMenu::click(int id) { served_->click(id); }

// Puts the modifiers' words first, in the parsed order, and the key last: a chord of ctrl, shift
// and the character n gives "Control", "Shift", "n".
std::vector<std::string> PublishedMenu::shortcut(std::string_view chord) {
    const std::optional<HotkeyChord> parsed = HotkeyParser::tryParse(chord);
    // A key Quillbay cannot bind is no shortcut either.
    if (!parsed || parsed->isLeader() || !MacKeyCodes::code(parsed->key)) return {};
    std::vector<std::string> out;
    for (HotkeyModifier modifier : parsed->modifiers) {
        switch (modifier) {
            case HotkeyModifier::ctrl: out.emplace_back("Control"); break;
            case HotkeyModifier::opt: out.emplace_back("Alt"); break;
            case HotkeyModifier::shift: out.emplace_back("Shift"); break;
            case HotkeyModifier::cmd: out.emplace_back("Super"); break;
            // Leader chords have already returned above; the case is there to cover the whole
            // enum.
            case HotkeyModifier::leader: break;
        }
    }
    out.push_back(keysymName(parsed->key));
    return out;
}

}  // namespace qb::ui

/*
 * Implements the manager's DSM_Entry. An application opens a session with MSG_OPENDSM, lists or
 * chooses among the sources in the catalogue taken at that moment, opens them, and then sends each
 * source operation through the same entry with a destination identity. Sessions are keyed by the
 * Id given to the application at open. Each session holds its open sources by source Id and keeps
 * condition codes for the manager and for each source apart; DAT_STATUS hands a code back and
 * resets it. Capability sets on every source opened here are appended to a log under a mutex.
 */
#include "platform/twain/source_manager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/twain/source_catalogue.h"

namespace pictavo::twain {

namespace {

// One application's connection to the manager (states 3 and up).
struct TSession {
  TProxyWindow* Window = nullptr;
  std::vector<TSourceEntry> Sources;
  // Index of the next identity MSG_GETNEXT returns; MSG_GETFIRST resets it to 0.
  std::size_t Cursor = 0;
  TW_UINT16 Condition = TWCC_SUCCESS;
  std::map<TW_UINT32, std::unique_ptr<TDataSource>> Open;
  std::map<TW_UINT32, TW_UINT16> SourceConditions;
};

struct TManager {
  std::map<TW_UINT32, TSession> Sessions;
  TW_UINT32 NextAppId = 1;
  TSourceChooser Chooser;
  // Only the log has a mutex; the sessions and the Id counter are not locked.
  std::mutex LogMutex;
  std::vector<std::string> Log;
};

TManager& Manager() {
  static TManager manager;
  return manager;
}

// The Id of a packed identity as a value: a reference to the field itself would be
// misaligned.
TW_UINT32 IdOf(const TW_IDENTITY& identity) { return identity.Id; }

// Records the condition for a later DAT_STATUS and returns TWRC_FAILURE, so callers do both in one
// return.
TW_UINT16 Fail(TW_UINT16& condition, TW_UINT16 cc) {
  condition = cc;
  return TWRC_FAILURE;
}

// The catalogue lists devices before the built-in source, so the first is the default.
constexpr int kDefaultSource = 0;

const TSourceEntry* FindEntry(const TSession& s, const TW_IDENTITY& wanted) {
  for (const TSourceEntry& e : s.Sources)
    if ((wanted.Id != 0 && e.Identity.Id == wanted.Id) ||
        (wanted.Id == 0 && wanted.ProductName[0] && std::strncmp(e.Identity.ProductName, wanted.ProductName, 34) == 0))
      return &e;
  // Only an identity with neither an Id nor a name asks for the default; one that names an unknown
  // source fails.
  if (wanted.ProductName[0] || wanted.Id != 0 || s.Sources.empty()) return nullptr;
  return &s.Sources[kDefaultSource];
}

TW_UINT16 OpenManager(TW_IDENTITY& origin, TW_MEMREF window) {
  TManager& m = Manager();
  // An Id that already has a session is refused. Any other Id, including a stale one, is replaced
  // by a fresh number.
  if (origin.Id != 0 && m.Sessions.count(IdOf(origin))) return TWRC_FAILURE;
  origin.Id = m.NextAppId++;
  TSession& s = m.Sessions[IdOf(origin)];
  s.Window = static_cast<TProxyWindow*>(window);
  // The catalogue is read once per session, so a device that appears later is offered only after
  // the manager is reopened.
  s.Sources = SourceCatalogue();
  return TWRC_SUCCESS;
}

TW_UINT16 Identity(TSession& s, TW_UINT16 msg, TW_IDENTITY* data) {
  if (!data) return Fail(s.Condition, TWCC_BADVALUE);
  switch (msg) {
    case MSG_GETFIRST: s.Cursor = 0; [[fallthrough]];
    case MSG_GETNEXT:
      if (s.Cursor >= s.Sources.size()) return TWRC_ENDOFLIST;
      *data = s.Sources[s.Cursor++].Identity;
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
      if (s.Sources.empty()) return Fail(s.Condition, TWCC_NODS);
      *data = s.Sources[kDefaultSource].Identity;
      return TWRC_SUCCESS;
    case MSG_USERSELECT: {
      if (s.Sources.empty()) return Fail(s.Condition, TWCC_NODS);
      std::vector<TW_IDENTITY> ids;
      for (const TSourceEntry& e : s.Sources) ids.push_back(e.Identity);
      const int def = kDefaultSource;
      // Without a chooser the default is taken without asking. Any index outside the list, such as
      // -1, means the user cancelled.
      const int chosen = Manager().Chooser ? Manager().Chooser(ids, def) : def;
      if (chosen < 0 || chosen >= int(ids.size())) return TWRC_CANCEL;
      *data = ids[std::size_t(chosen)];
      return TWRC_SUCCESS;
    }
    case MSG_OPENDS: {
      const TSourceEntry* entry = FindEntry(s, *data);
      if (!entry) return Fail(s.Condition, TWCC_NODS);
      // A source can be open only once per session.
      if (s.Open.count(IdOf(entry->Identity))) return Fail(s.Condition, TWCC_MAXCONNECTIONS);
      std::unique_ptr<TDataSource> source = entry->Open(entry->Identity);
      if (!source) return Fail(s.Condition, TWCC_OPERATIONERROR);
      // Each capability set on this source is appended to the manager's log under its mutex.
      source->Caps().OnSet = [](const std::string& line) {
        std::lock_guard lock(Manager().LogMutex);
        Manager().Log.push_back(line);
      };
      *data = entry->Identity;
      s.Open[IdOf(entry->Identity)] = std::move(source);
      return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS: {
      auto it = s.Open.find(IdOf(*data));
      if (it == s.Open.end()) return Fail(s.Condition, TWCC_BADDEST);
      TW_UINT16 cc = TWCC_SUCCESS;
      // A source still enabled is disabled first rather than left scanning.
      it->second->Disable(cc);
      s.Open.erase(it);
      return TWRC_SUCCESS;
    }
    default:
      return Fail(s.Condition, TWCC_BADPROTOCOL);
  }
}

TW_UINT16 SourceControl(TSession& s, TDataSource& src, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16& cc) {
  switch (dat) {
    case DAT_CAPABILITY: {
      auto& cap = *static_cast<TW_CAPABILITY*>(data);
      // Every message other than MSG_SET is answered by Get.
      if (msg == MSG_SET) return src.Caps().Set(cap, cc);
      return src.Caps().Get(cap, cc);
    }
    case DAT_EVENT: {
      auto& event = *static_cast<TW_EVENT*>(data);
      const auto* posted = static_cast<const TWindowMessage*>(event.pEvent);
      // The answer is MSG_NULL unless the source claims the message and sets another.
      event.TWMessage = MSG_NULL;
      return posted && src.OwnsMessage(*posted, event.TWMessage) ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
    }
    case DAT_USERINTERFACE:
      if (msg == MSG_ENABLEDS) return src.Enable(*static_cast<TW_USERINTERFACE*>(data), s.Window, cc);
      // Any user-interface message other than MSG_ENABLEDS disables the source.
      return src.Disable(cc);
    case DAT_PENDINGXFERS:
      return src.EndXfer(msg, *static_cast<TW_PENDINGXFERS*>(data), cc);
    case DAT_SETUPMEMXFER:
      return src.SetupMemXfer(*static_cast<TW_SETUPMEMXFER*>(data), cc);
    default:
      return Fail(cc, TWCC_BADPROTOCOL);
  }
}

TW_UINT16 SourceImage(TDataSource& src, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16& cc) {
  switch (dat) {
    case DAT_IMAGEINFO: return src.ImageInfo(*static_cast<TW_IMAGEINFO*>(data), cc);
    case DAT_IMAGELAYOUT: return src.ImageLayout(msg, *static_cast<TW_IMAGELAYOUT*>(data), cc);
    case DAT_IMAGEMEMXFER: return src.MemXfer(*static_cast<TW_IMAGEMEMXFER*>(data), cc);
    case DAT_IMAGENATIVEXFER: return src.NativeXfer(static_cast<TW_HANDLE*>(data), cc);
    default: return Fail(cc, TWCC_BADPROTOCOL);
  }
}

TW_UINT16 ToSource(TSession& s, TW_IDENTITY& dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  auto it = s.Open.find(IdOf(dest));
  if (it == s.Open.end()) return Fail(s.Condition, TWCC_BADDEST);
  // operator[] creates the entry on first use, value-initialised to 0, which is TWCC_SUCCESS.
  TW_UINT16& cc = s.SourceConditions[IdOf(dest)];
  if (dat == DAT_STATUS) {
    // Reading the status resets it, so a second DAT_STATUS reports success.
    static_cast<TW_STATUS*>(data)->ConditionCode = std::exchange(cc, TWCC_SUCCESS);
    return TWRC_SUCCESS;
  }
  if (!data) return Fail(cc, TWCC_BADVALUE);
  // Every data group other than DG_IMAGE goes to the control handler.
  return dg == DG_IMAGE ? SourceImage(*it->second, dat, msg, data, cc) : SourceControl(s, *it->second, dat, msg, data, cc);
}

}  // namespace

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data) {
  if (!origin) return TWRC_FAILURE;
  TManager& m = Manager();
  // MSG_OPENDSM is handled before the session lookup, because it is what creates the session.
  if (dat == DAT_PARENT && msg == MSG_OPENDSM) return OpenManager(*origin, data);
  auto it = m.Sessions.find(IdOf(*origin));
  if (it == m.Sessions.end()) return TWRC_FAILURE;
  TSession& s = it->second;
  // Any call with a destination goes to that source, whatever its data group.
  if (dest) return ToSource(s, *dest, dg, dat, msg, data);
  switch (dat) {
    case DAT_PARENT:
      // The manager closes only after every source in the session is closed.
      if (msg != MSG_CLOSEDSM || !s.Open.empty()) return Fail(s.Condition, TWCC_SEQERROR);
      m.Sessions.erase(it);
      return TWRC_SUCCESS;
    case DAT_STATUS:
      if (!data) return TWRC_FAILURE;
      static_cast<TW_STATUS*>(data)->ConditionCode = std::exchange(s.Condition, TWCC_SUCCESS);
      return TWRC_SUCCESS;
    case DAT_IDENTITY:
      return Identity(s, msg, static_cast<TW_IDENTITY*>(data));
    default:
      return Fail(s.Condition, TWCC_BADPROTOCOL);
  }
}

void SetSourceChooser(TSourceChooser chooser) { Manager().Chooser = std::move(chooser); }

std::size_t OpenConnectionCount() { return Manager().Sessions.size(); }

std::vector<std::string> CapabilitySetLog() {
  std::lock_guard lock(Manager().LogMutex);
  return Manager().Log;
}

void ClearCapabilitySetLog() {
  std::lock_guard lock(Manager().LogMutex);
  Manager().Log.clear();
}

}  // namespace pictavo::twain

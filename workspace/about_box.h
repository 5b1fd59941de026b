#pragma once
// The About box, with the support mail and web links.
#include <QDialog>

namespace pictavo {

inline constexpr char kSupportAddress[] = "support@vantir.example";
inline constexpr char kWebsiteAddress[] = "https://www.vantir.example/pictavo";
inline constexpr char kConnectMessage[] = "Make sure you are connected to the internet then press ok.";

// Shows the connection reminder, then opens the product's web page in the browser.
void VisitWebsite(QWidget* parent);

class TfrmAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAboutBox(QWidget* parent);
};

}  // namespace pictavo

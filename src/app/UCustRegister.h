#pragma once
// Registration of a practice account: the customer's details, checked in a fixed order, sent
// to a server that accepts registrations; the new account number is its first password too.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "views/UBaseDlgEx.h"

// What the user typed, as the dialog reads it.
struct TRegistrationInput {
  std::string Name, IDCard, Area, Tel, Mobile, Email, Address;
};
// The first field that is refused, in the order the dialog checks them.
enum class TRegistrationField { None, Name, Area, IDCard, Email, Address, Tel, Mobile };
TRegistrationField FirstRefusedField(const TRegistrationInput& input);

// Connects to a server that takes registrations (the data module's); false with the reason.
using TPrepareRegistration = std::function<bool(std::string& errorText)>;

class TfrmCustRegister : public TfrmBaseDlgEx {
 public:
  TfrmCustRegister(TTerminalContext& context, TClientTrading& trading, TPrepareRegistration prepare,
                   QWidget* parent = nullptr);

  // AdvGlowButton1: check, prepare, register.
  void SubmitClick();
  // The account number the server gave, or "".
  std::string AccountNo() const;

 private:
  TRegistrationInput Input() const;
  QLabel* LabelOf(TRegistrationField field) const;
  QLineEdit* EditOf(TRegistrationField field) const;

  TClientTrading& trading_;
  TPrepareRegistration prepare_;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QLineEdit* Edit9;
  QPushButton* AdvGlowButton1;
  QPushButton* AdvGlowButton2;
};

// Runs the registration; true with the new account number when one was registered.
bool ShowRegistration(TTerminalContext& context, TClientTrading& trading, const TPrepareRegistration& prepare,
                      std::string& accountNo, QWidget* parent = nullptr);

class TAppDM;
// For its lifetime the login dialog's registration link opens this dialog on the data module's
// trading component, prepared by the data module (the link's own rule picks the web page).
class TRegistrationLink {
 public:
  explicit TRegistrationLink(TAppDM& dm);
  ~TRegistrationLink();
  TRegistrationLink(const TRegistrationLink&) = delete;
  TRegistrationLink& operator=(const TRegistrationLink&) = delete;
};

// A resource text with each "%s" replaced by the next argument, in order; other "%" stay.
// Resource texts come from a language file, so they never reach printf.
std::string FormatResText(const std::string& pattern, std::initializer_list<std::string> args);

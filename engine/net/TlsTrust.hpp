// Which certificate authorities HTTPS transfers trust. By default libcurl's own (the system's CA
// bundle on a desktop). A platform whose store libcurl cannot read as it is — Android keeps one PEM
// file per authority, named by a hash older OpenSSL versions computed, so a CA folder lookup finds
// nothing there — collects its authorities into one PEM bundle with readCertificateFolder and hands
// it over with setTrustedCertificates; every transfer then verifies against exactly that bundle.
// Set before the first transfer; any thread (transfers read it on their worker thread).
#pragma once

#include <string>

namespace engine {

// Every "-----BEGIN CERTIFICATE-----" … "-----END CERTIFICATE-----" block of every regular file
// directly in the folder (in name order, so the bundle is the same each run), one after another.
// Text around the blocks, incomplete blocks, sub-folders and files over 1 MiB are skipped. Empty
// when the folder holds none or cannot be read.
std::string readCertificateFolder(const std::string& folder);

// The PEM bundle transfers verify against; empty goes back to libcurl's default.
void setTrustedCertificates(std::string pemBundle);
// A copy of the bundle ("" for the default).
std::string trustedCertificates();

}  // namespace engine

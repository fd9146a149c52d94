-- The content version; the sample patch replaces this script.
return "1.0"

-- The content version after the sample patch.
return "1.1"
